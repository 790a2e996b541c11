// Bullet shapes from our colliders, scaled by their objects' lossy scale.

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/sphere_collider.h"

namespace engine {

// Sizes a collider in world units and returns the Bullet shape for it. The absolute lossy scale is
// baked into the dimensions or vertices, and a copy stays in the record. A character controller is
// recognised before the switch on shape kind and becomes an upright capsule. Triangle meshes put
// their data in the record, because Bullet's BVH shape only points at it, so record.triangles must
// live as long as that shape. Null means nothing could be built, as for a mesh without vertices.
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::buildShape(ColliderRecord& record, bool dynamicOwner) {
    Collider& collider = *record.collider;
    Vector3 scale = absolute(collider.transform().lossyScale());
    record.scale = scale;
    record.triangles.reset();
    float widest = std::max({scale.x, scale.y, scale.z});
    if (auto* cc = dynamic_cast<CharacterController*>(&collider)) {
        float radius = cc->radius() * std::max(scale.x, scale.z);
        // Bullet's capsule height leaves out the two caps, hence the subtraction. Radius 0.5 and
        // height 2 give a middle part of 1; height 0.6 is raised to 1 first, which leaves 0, a
        // plain sphere, and not a negative length.
        float height = std::max(cc->height() * scale.y, 2 * radius);
        return std::make_unique<btCapsuleShape>(radius, height - 2 * radius);
    }
    switch (collider.shape()) {
    case ColliderShape::Box: {
        Vector3 half = Vector3::scale(static_cast<BoxCollider&>(collider).size(), scale) * 0.5f;
        return std::make_unique<btBoxShape>(bt(half));
    }
    case ColliderShape::Sphere:
        // A sphere cannot be stretched, so the largest axis counts: radius 0.5 under scale (1, 2,
        // 3) becomes 1.5.
        return std::make_unique<btSphereShape>(static_cast<SphereCollider&>(collider).radius() * widest);
    case ColliderShape::Capsule: {
        auto& capsule = static_cast<CapsuleCollider&>(collider);
        int axis = capsule.direction();
        float along = axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z;
        // The radius takes the larger of the two scales across the axis. With axis 0 and scale (2,
        // 1, 3), the height is multiplied by 2 and the radius by 3.
        float across = axis == 0 ? std::max(scale.y, scale.z)
                                 : axis == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y);
        float radius = capsule.radius() * across;
        float height = std::max(capsule.height() * along, 2 * radius);
        if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, height - 2 * radius);
        if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, height - 2 * radius);
        return std::make_unique<btCapsuleShape>(radius, height - 2 * radius);
    }
    case ColliderShape::Mesh: {
        auto& meshCollider = static_cast<MeshCollider&>(collider);
        const auto& mesh = meshCollider.sharedMesh();
        if (!mesh || mesh->vertices.empty()) return nullptr;
        bool convex = meshCollider.convex();
        if (!convex && dynamicOwner) {
            Log::error("MeshCollider on \"" + collider.name() +
                       "\": a dynamic body cannot use triangles; using the convex hull");
            convex = true;
        }
        if (convex) {
            auto hull = std::make_unique<btConvexHullShape>();
            // Passing false puts off the bounds update for each point; recalcLocalAabb() then does
            // it once for the whole hull.
            for (Vector3 v : mesh->vertices) hull->addPoint(bt(Vector3::scale(v, scale)), false);
            hull->recalcLocalAabb();
            return hull;
        }
        if (mesh->indices.empty()) return nullptr;
        record.triangles = std::make_unique<btTriangleMesh>();
        // One or two indices left over at the end are ignored: 7 indices give two triangles.
        for (std::size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            record.triangles->addTriangle(bt(Vector3::scale(mesh->vertices[mesh->indices[i]], scale)),
                                          bt(Vector3::scale(mesh->vertices[mesh->indices[i + 1]], scale)),
                                          bt(Vector3::scale(mesh->vertices[mesh->indices[i + 2]], scale)));
        }
        return std::make_unique<btBvhTriangleMeshShape>(record.triangles.get(), true);
    }
    }
    return nullptr;
}

}  // namespace engine
