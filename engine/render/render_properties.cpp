// The rendering components' fields in the property registry, so scenes,
// templates and the scenario driver reach them by name. Setters that would
// throw on bad values are wrapped: the registry answers with a reason instead.

#include <cmath>
#include <functional>
#include <string>

#include "engine/render/render_properties.h"

#include "engine/core/property_registry.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sky.h"

namespace engine::detail {

// Defined in another source file and declared here by hand, so both signatures must stay the same.
void registerParticleClasses(PropertyRegistry& r);  // engine/render/particle_properties.cpp

namespace {

/// A float field whose setter checks the value: `check` returns the reason it is refused, or empty.
template <class T>
void checkedFloat(ClassBuilder<T>& b, std::string name, std::function<float(const T&)> get,
                  std::function<std::string(T&, float)> set) {
    const FieldType type = scalarType(ValueKind::Float);
    // The lambdas are used after this call has returned, so they capture get, set and type by
    // value; a reference would dangle.
    b.custom(
        std::move(name), type, [get](const T& c) { return Value(static_cast<double>(get(c))); },
        [set, type](T& c, const Value& in, std::string& error) {
            // Conversion and the finiteness test come before set, because a rule such as v > 0
            // would let infinity through.
            float v = 0;
            if (!fromValue<float>(type, in, v, error)) return false;
            if (!std::isfinite(v)) {
                error = "must be a finite number";
                return false;
            }
            // An empty string means accepted. A set function must therefore test the value before
            // it changes the component, or a refused write would leave a mark.
            error = set(c, v);
            return error.empty();
        });
}

// Built on first use and kept from then on, so the registration of "rect" and its setter share one
// description.
const FieldType& rectType() {
    static const FieldType type = recordOf({{"x", scalarType(ValueKind::Float)},
                                            {"y", scalarType(ValueKind::Float)},
                                            {"width", scalarType(ValueKind::Float)},
                                            {"height", scalarType(ValueKind::Float)}});
    return type;
}

}  // namespace

// Describes the rendering classes to the registry by name, parent and fields. Values that need a
// rule go through checkedFloat or custom; the others are given as plain member pointers or a
// getter and setter pair.
void registerRenderClasses(PropertyRegistry& r) {
    r.add<Renderer>("Renderer", "Enableable")
        .property("sharedMaterials", &Renderer::sharedMaterials, &Renderer::setSharedMaterials);
    r.add<MeshRenderer>("MeshRenderer", "Renderer");
    r.add<SkinnedMeshRenderer>("SkinnedMeshRenderer", "Renderer")
        .field("sharedMesh", &SkinnedMeshRenderer::sharedMesh)
        .field("bones", &SkinnedMeshRenderer::bones)
        .field("rootBone", &SkinnedMeshRenderer::rootBone);
    r.add<MeshFilter>("MeshFilter", "Component").field("sharedMesh", &MeshFilter::sharedMesh);

    auto camera = r.add<Camera>("Camera", "Enableable");
    // The lambda adds no range check: a finite number goes straight to setFieldOfView.
    checkedFloat<Camera>(camera, "fieldOfView", &Camera::fieldOfView, [](Camera& c, float v) {
        c.setFieldOfView(v);
        return std::string();
    });
    // The value is tested against the far plane in force now, so the order of writes matters.
    // Going from 1..100 to 200..500 works only if farClipPlane is written first, since near = 200
    // is refused while far is 100.
    checkedFloat<Camera>(camera, "nearClipPlane", &Camera::nearClipPlane, [](Camera& c, float v) {
        if (!(v > 0) || !(v < c.farClipPlane())) return std::string("must be above 0 and below the far plane");
        c.setClipPlanes(v, c.farClipPlane());
        return std::string();
    });
    // The mirror case: from 10..100 to 1..5, nearClipPlane must be written first, as far = 5 is
    // not beyond 10.
    checkedFloat<Camera>(camera, "farClipPlane", &Camera::farClipPlane, [](Camera& c, float v) {
        if (!(v > c.nearClipPlane())) return std::string("must be beyond the near plane");
        c.setClipPlanes(c.nearClipPlane(), v);
        return std::string();
    });
    camera.field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("clearDepthOnly", &Camera::clearDepthOnly)
        .field("depth", &Camera::depth)
        .custom(
            "rect", rectType(),
            [](const Camera& c) {
                const Rect rect = c.rect();
                return Value(ValueRecord{{"x", Value(rect.x)},
                                         {"y", Value(rect.y)},
                                         {"width", Value(rect.width)},
                                         {"height", Value(rect.height)}});
            },
            [](Camera& c, const Value& in, std::string& error) {
                Value typed;
                if (!convertValue(rectType(), in, typed, error)) return false;
                const ValueRecord* record = typed.as<ValueRecord>();
                if (!record) {
                    error = "expects " + rectType().describe() + ", got " + in.describe();
                    return false;
                }
                // A member that findMember does not supply keeps the default here, not the
                // camera's present value: width = 0.5 alone ends as 0, 0, 0.5, 1.
                float parts[4] = {0, 0, 1, 1};
                const char* names[4] = {"x", "y", "width", "height"};
                for (int i = 0; i < 4; ++i)
                    if (const Value* m = findMember(*record, names[i])) {
                        // The parts gather in a local array, so a bad member returns before
                        // setRect and leaves the camera as it was.
                        if (!fromValue<float>(scalarType(ValueKind::Float), *m, parts[i], error)) {
                            error = std::string(names[i]) + " " + error;
                            return false;
                        }
                    }
                c.setRect({parts[0], parts[1], parts[2], parts[3]});
                return true;
            });

    auto light = r.add<Light>("Light", "Enableable");
    light.field("type", &Light::type, enumType({"Directional", "Point"})).field("color", &Light::color);
    checkedFloat<Light>(light, "intensity", &Light::intensity, [](Light& l, float v) {
        l.setIntensity(v);
        return std::string();
    });
    // Zero is refused along with negatives; intensity above has no such limit here.
    checkedFloat<Light>(light, "range", &Light::range, [](Light& l, float v) {
        if (!(v > 0)) return std::string("must be above 0");
        l.setRange(v);
        return std::string();
    });
    // Sky and BlobShadow are registered through member pointers alone, so a limit on one of their
    // values would have to go through checkedFloat or custom instead.
    r.add<Sky>("Sky", "Enableable")
        .field("zenith", &Sky::zenith)
        .field("horizon", &Sky::horizon)
        .field("ground", &Sky::ground)
        .field("sunColor", &Sky::sunColor)
        .field("sunSize", &Sky::sunSize)
        .field("fogStart", &Sky::fogStart)
        .field("fogEnd", &Sky::fogEnd)
        .field("ambientSky", &Sky::ambientSky)
        .field("ambientGround", &Sky::ambientGround);
    r.add<BlobShadow>("BlobShadow", "Enableable")
        .field("size", &BlobShadow::size)
        .field("offset", &BlobShadow::offset)
        .field("strength", &BlobShadow::strength);
    // The particle classes go into the same registry, so callers need only this one function.
    registerParticleClasses(r);
}

}  // namespace engine::detail
