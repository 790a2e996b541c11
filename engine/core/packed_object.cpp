/*
 * Turns packed object trees into live objects in the current world. buildTree creates the objects
 * depth first, sets plain fields as it goes and queues the reference fields, which resolvePending
 * sets once the whole tree exists, since a reference may name an object built later. An object
 * that is an instance of a template goes through placeTemplate into a buildTree of its own, so the
 * template's references are settled before the outer tree changes the copy. A field that cannot be
 * set is logged and the build carries on.
 */
#include "engine/core/packed_object.h"

#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// The component is held by Ref because it may be removed before its turn comes; field points into
// the packed tree, which must outlive the build.
struct PendingReference {
    Ref<Component> component;
    const PackedField* field;
};

// One tree being built: its top-level objects by their names in the file, and
// the references to set once all of them exist.
struct Build {
    const PackedTree& tree;
    // Keyed by the name in the file, not the live one: an instance that does not override its name
    // keeps the template's name but is still found by the packed one.
    std::vector<std::pair<const std::string*, GameObject*>> roots;
    std::vector<PendingReference> pending;
};

void report(const PackedTree& tree, const GameObject& object, const std::string& what) {
    Log::error(tree.source + ": " + objectPath(object) + ": " + what);
}

void applyComponents(Build& build, const PackedObject& packed, GameObject& object) {
    for (const PackedComponent& pc : packed.components) {
        Component* component = nullptr;
        // A class without a factory cannot be added, so it is accepted only if it matches the
        // transform the object already has.
        if (!pc.cls->factory) {
            // Transforms come with the object; their fields are set on it.
            if (pc.cls->isInstance && pc.cls->isInstance(object.transform())) component = &object.transform();
            else {
                report(build.tree, object,
                       pc.cls->name + (pc.cls->name == "RectTransform" ? " needs an interface object" : " is not added by name"));
                continue;
            }
        } else {
            component = &pc.cls->factory(object);
        }
        for (const PackedField& f : pc.fields) {
            // Deferred references are set after the plain fields of the whole tree, even when they
            // come first in the file.
            if (f.hasReference) {
                build.pending.push_back({Ref<Component>(component), &f});
                continue;
            }
            std::string error;
            if (!f.field->set(*component, f.value, error)) report(build.tree, object, pc.cls->name + "." + f.field->name + " " + error);
        }
    }
}

GameObject& buildObject(Build& build, const PackedObject& packed, Transform* parent, World& world);

void buildChildren(Build& build, const PackedObject& packed, GameObject& object, World& world) {
    for (const PackedObject& child : packed.children) buildObject(build, child, &object.transform(), world);
}

GameObject& placeTemplate(const Template& source, Transform* parent, World& world);

GameObject& buildObject(Build& build, const PackedObject& packed, Transform* parent, World& world) {
    GameObject* made;
    // The template's copy is built first, then only the flagged overrides are applied. Components
    // and children listed on the instance are added below, as for a plain object.
    if (packed.instanceOf) {
        made = &placeTemplate(*packed.instanceOf, parent, world);
        if (packed.overridesName) made->setName(packed.name);
        if (packed.overridesTag) made->setTag(packed.tag);
        if (packed.overridesLayer) made->setLayer(packed.layer);
        if (packed.overridesTransform) {
            made->transform().setLocalPosition(packed.position);
            made->transform().setLocalRotation(packed.rotation);
            made->transform().setLocalScale(packed.scale);
        }
    } else {
        made = &world.createObject(packed.name, parent, packed.rect);
        if (packed.tag != "Untagged") made->setTag(packed.tag);
        if (packed.layer) made->setLayer(packed.layer);
        Transform& t = made->transform();
        t.setLocalPosition(packed.position);
        t.setLocalRotation(packed.rotation);
        t.setLocalScale(packed.scale);
    }
    applyComponents(build, packed, *made);
    buildChildren(build, packed, *made, world);
    // Switched off only once components and children are in place. An active flag of true changes
    // nothing, so an instance of an inactive template stays inactive.
    if (!packed.active) made->setActive(false);
    return *made;
}

// Matches the first segment against the top-level names and looks up the rest below that object:
// "Arm/Hand/Grip" finds root "Arm", then "Hand/Grip" under it. If several roots share the name,
// the next is tried when the rest is not found. Returns nullptr when nothing matches.
GameObject* findPath(const Build& build, std::string_view path) {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (const auto& [name, object] : build.roots) {
        if (*name != first) continue;
        if (slash == std::string_view::npos) return object;
        if (Transform* t = object->transform().find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

void resolvePending(Build& build) {
    PathResolver find = [&build](std::string_view path) { return findPath(build, path); };
    for (const PendingReference& p : build.pending) {
        Component* component = p.component.get();
        if (!component) continue;  // removed by a setter of an earlier field
        // Resolving works on a copy, so the packed tree keeps its paths and can be built again.
        Value value = p.field->value;
        std::string error;
        // The setter runs only if resolving succeeded, so error holds the text of whichever step
        // failed.
        if (!resolveReferences(p.field->field->type, value, find, error) || !p.field->field->set(*component, value, error)) {
            const ClassInfo* cls = PropertyRegistry::global().classOf(*component);
            report(build.tree, component->gameObject(), (cls ? cls->name : component->typeName()) + "." +
                                                            p.field->field->name + " " + error);
        }
    }
}

std::vector<GameObject*> buildTree(const PackedTree& tree, Transform* parent, World& world) {
    Build build{tree, {}, {}};
    build.roots.reserve(tree.roots.size());
    std::vector<GameObject*> out;
    out.reserve(tree.roots.size());
    for (const PackedObject& root : tree.roots) {
        GameObject& made = buildObject(build, root, parent, world);
        build.roots.emplace_back(&root.name, &made);
        out.push_back(&made);
    }
    resolvePending(build);
    return out;
}

GameObject& placeTemplate(const Template& source, Transform* parent, World& world) {
    // Needs a template tree with at least one root. Further roots are built too, but only the
    // first is returned.
    return *buildTree(source.tree(), parent, world).front();
}

}  // namespace

std::vector<GameObject*> buildPacked(const PackedTree& tree, Transform* parent) {
    World& world = World::current();
    // The batch stays open until the return, so it spans both the building and the setting of
    // references.
    World::Batch batch(world);
    return buildTree(tree, parent, world);
}

GameObject& instantiate(const Template& source) {
    World& world = World::current();
    World::Batch batch(world);
    return placeTemplate(source, nullptr, world);
}

GameObject& instantiate(const Template& source, Transform& parent) {
    World& world = World::current();
    World::Batch batch(world);
    return placeTemplate(source, &parent, world);
}

}  // namespace engine
