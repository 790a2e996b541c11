#pragma once
// The packed form of an object tree: what a scene or template file becomes once
// parsed and checked, ready to be built any number of times without parsing
// again. Field values are already converted to their fields' types; references
// to other objects are paths, resolved after the whole tree is built, so the
// order of objects in a file never matters.
//
// Paths are written from the top of the file: the first segment names one of
// the file's top-level objects, the rest walks down by child names
// ("Canvas/MenuPage/Play", "LoadingCanvas/LoadingBar"). A component reference
// may name the class after a colon ("Canvas/MenuPage:MenuPage").

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/property_registry.h"

namespace engine {

class Template;

struct PackedField {
    const FieldInfo* field = nullptr;
    Value value;
    bool hasReference = false;  ///< resolved after the tree is built
};

struct PackedComponent {
    const ClassInfo* cls = nullptr;
    std::vector<PackedField> fields;
};

struct PackedObject {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    bool rect = false;  ///< an interface object (RectTransform)
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::one();
    /// Set when this entry places a template: the template's root is built here,
    /// then this entry's name, tag, layer, active flag, transform, components and
    /// children are applied to it.
    std::shared_ptr<const Template> instanceOf;
    bool overridesName = false, overridesTag = false, overridesLayer = false, overridesTransform = false;
    std::vector<PackedComponent> components;
    std::vector<PackedObject> children;
};

/// A parsed file's top-level objects, with the file's name for error lines.
struct PackedTree {
    std::string source;  ///< "templates/enemy.json", "loading_scene.json" …
    std::vector<PackedObject> roots;
    /// Objects one build of the tree makes, the templates it places included,
    /// and how deep they nest: what the content loader caps before a build.
    std::size_t objects = 0;
    int depth = 0;
};

/// Builds a packed tree inside a World::Batch (under `parent`, or at the scene
/// root) and returns its top-level objects in order. References are resolved
/// once every object exists; a field that cannot be set or a path that names
/// nothing is an error line naming the file, the object path and the field,
/// and the rest is built.
std::vector<GameObject*> buildPacked(const PackedTree& tree, Transform* parent = nullptr);

}  // namespace engine
