/*
 * Turns parsed JSON into the engine's packed tree. packTree walks the "objects" list, and
 * packObject checks one object, loads the template it places, packs its components and recurses
 * into its children, filling the output in place. A fault in the object structure sets the error
 * text and returns false all the way up, which empties the output. A fault inside a component, an
 * unknown key or an unavailable template is just logged, and packing goes on. Each level hands its
 * object count and depth back to its parent, so the caps apply to what a build would really make.
 */
#include "content/packer.h"

#include <algorithm>

#include "content/library.h"
#include "engine/core/log.h"
#include "engine/core/template.h"

namespace content {

namespace {

using nlohmann::json;

// One file's objects with everything its templates place, bounded so that a
// build neither recurses past the stack nor makes objects without end.
struct Extent {
    // Counts the object itself and all it builds below it, so a plain object without children is 1
    // object at depth 1.
    std::size_t objects = 0;
    int depth = 0;
};

// Holds the source name by reference for its error lines, so that string must outlive the packer.
struct Packer {
    const std::string& source;

    void problem(const std::string& path, const std::string& what) const {
        engine::Log::error(source + ": " + path + ": " + what);
    }

    // The count must match exactly; packObject relies on this to tell a three-number rotation from
    // a four-number one.
    static bool numbers(const json& node, std::size_t count) {
        if (!node.is_array() || node.size() != count) return false;
        for (const auto& n : node)
            if (!n.is_number()) return false;
        return true;
    }

    // A missing key is a success that leaves the output untouched, so the default already in the
    // packed object stands. Only a key that is present with the wrong shape fails.
    bool vec3(const json& o, const char* key, engine::Vector3& out, const std::string& at, std::string& error) const {
        auto it = o.find(key);
        if (it == o.end()) return true;
        if (!numbers(*it, 3)) {
            error = at + ": '" + key + "' must be three numbers";
            return false;
        }
        out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
        return true;
    }

    bool flag(const json& o, const char* key, bool& out, const std::string& at, std::string& error) const {
        auto it = o.find(key);
        if (it == o.end()) return true;
        if (!it->is_boolean()) {
            error = at + ": '" + key + "' must be true or false";
            return false;
        }
        out = it->get<bool>();
        return true;
    }

    // A field that names a template by text loads it on first use, as placing it would.
    static void loadNamedTemplates(const engine::FieldType& type, const json& value) {
        if (type.kind == engine::ValueKind::AssetRef && type.assetKind == "Template" && value.is_string()) {
            std::string ignored;  // a missing one is reported by the field itself
            loadTemplate(value.get<std::string>(), ignored);
        } else if (type.kind == engine::ValueKind::List && type.element && value.is_array()) {
            for (const auto& element : value) loadNamedTemplates(*type.element, element);
        }
    }

    // Each entry is judged alone: a bad class or a 'fields' that is no object drops the whole
    // component, while a bad field drops that field and keeps its siblings.
    void packComponents(const json& list, engine::PackedObject& out, const std::string& path) const {
        auto& registry = engine::PropertyRegistry::global();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& c = list[i];
            if (!c.is_object() || !c.contains("class") || !c["class"].is_string()) {
                problem(path, "components[" + std::to_string(i) + "] needs a text 'class'");
                continue;
            }
            std::string className = c["class"].get<std::string>();
            const engine::ClassInfo* cls = registry.findClass(className);
            if (!cls || !cls->isInstance) {
                problem(path, "unknown component " + className);
                continue;
            }
            // This runs after packObject has read the "ui" flag, so a RectTransform component
            // makes the object a rect even where the file says "ui": false.
            if (cls->name == "RectTransform") out.rect = true;
            engine::PackedComponent packed;
            packed.cls = cls;
            if (auto fields = c.find("fields"); fields != c.end()) {
                if (!fields->is_object()) {
                    problem(path, className + ": 'fields' must be an object");
                    continue;
                }
                for (const auto& [name, value] : fields->items()) {
                    const engine::FieldInfo* field = registry.findField(*cls, name);
                    if (!field) {
                        problem(path, className + "." + name + ": unknown field");
                        continue;
                    }
                    // Loading comes before conversion, so that a template named here is already in
                    // the asset table when the value is converted.
                    loadNamedTemplates(field->type, value);
                    engine::PackedField f;
                    f.field = field;
                    std::string why;
                    if (!engine::convertValue(field->type, neutralValue(value), f.value, why)) {
                        problem(path, className + "." + name + " " + why);
                        continue;
                    }
                    // Decided by the field's type, not by the value the file gives.
                    f.hasReference = engine::holdsReference(field->type);
                    packed.fields.push_back(std::move(f));
                }
            }
            for (const auto& key : c.items())
                if (key.key() != "class" && key.key() != "fields") problem(path, className + ": unknown key '" + key.key() + "'");
            out.components.push_back(std::move(packed));
        }
    }

    // The basic fields and list types are checked before any template is loaded or component
    // packed, so the later steps can index the lists without testing them again. The first
    // structural fault ends the walk.
    bool packObject(const json& o, engine::PackedObject& out, const std::string& at, const std::string& parentPath,
                    Extent& extent, std::string& error) const {
        bool placesTemplate = o.is_object() && o.contains("template");
        // A name is required unless a template supplies one, but where it is given it must be text
        // in both cases.
        if (!o.is_object() || (!placesTemplate && (!o.contains("name") || !o["name"].is_string())) ||
            (o.contains("name") && !o["name"].is_string())) {
            error = at + " needs a text 'name'";
            return false;
        }
        if (placesTemplate && !o["template"].is_string()) {
            error = at + ": 'template' must be a text";
            return false;
        }
        out.overridesName = o.contains("name");
        if (out.overridesName) out.name = o["name"].get<std::string>();
        engine::Vector3 euler;
        if (!vec3(o, "position", out.position, at, error) || !vec3(o, "scale", out.scale, at, error)) return false;
        // The count picks the form: [0, 90, 0] goes through Quaternion::euler, while [0, 0, 0, 1]
        // is taken as the quaternion itself.
        if (auto r = o.find("rotation"); r != o.end()) {
            if (numbers(*r, 3)) {
                euler = {(*r)[0].get<float>(), (*r)[1].get<float>(), (*r)[2].get<float>()};
                out.rotation = engine::Quaternion::euler(euler);
            } else if (numbers(*r, 4)) {
                out.rotation = {(*r)[0].get<float>(), (*r)[1].get<float>(), (*r)[2].get<float>(), (*r)[3].get<float>()};
            } else {
                error = at + ": 'rotation' must be three Euler angles or four quaternion numbers";
                return false;
            }
        }
        // One flag covers all three keys. Giving just "position" marks the whole transform as
        // overridden, with rotation and scale left at the packed object's defaults.
        out.overridesTransform = o.contains("position") || o.contains("rotation") || o.contains("scale");
        if (!flag(o, "ui", out.rect, at, error) || !flag(o, "active", out.active, at, error)) return false;
        if (auto t = o.find("tag"); t != o.end()) {
            if (!t->is_string()) {
                error = at + ": 'tag' must be a text";
                return false;
            }
            out.tag = t->get<std::string>();
            out.overridesTag = true;
        }
        if (auto l = o.find("layer"); l != o.end()) {
            // The type test must come first, because get<int> throws on text. A value written as
            // 3.0 is a float to the parser and is refused.
            if (!l->is_number_integer() || l->get<int>() < 0 || l->get<int>() > 31) {
                error = at + ": 'layer' must be a whole number from 0 to 31";
                return false;
            }
            out.layer = l->get<int>();
            out.overridesLayer = true;
        }
        if (o.contains("children") && !o["children"].is_array()) {
            error = at + ".children must be a list";
            return false;
        }
        if (o.contains("components") && !o["components"].is_array()) {
            error = at + ".components must be a list";
            return false;
        }
        // Two locations are carried along: `at` is the position in the file, as in
        // "objects[0].children[2]", for structural errors, and `path` joins object names with
        // slashes for logged problems.
        std::string path;
        if (placesTemplate) {
            std::string name = o["template"].get<std::string>();
            std::string why;
            out.instanceOf = loadTemplate(name, why);
            // Without a name of its own the object takes the template root's name, or the
            // requested template name if loading failed.
            if (!out.overridesName) out.name = out.instanceOf ? out.instanceOf->root().name : name;
            path = parentPath.empty() ? out.name : parentPath + "/" + out.name;
            if (!out.instanceOf) {
                problem(path, why);
                out.overridesName = true;  // built as an empty object of that name
            }
            if (out.instanceOf) {
                // The template's own totals are the starting point. For one of 12 objects, 3 deep,
                // adding a single plain child gives 13 objects and leaves the depth at max(3, 1 +
                // 1) = 3.
                extent.objects = out.instanceOf->tree().objects;
                extent.depth = out.instanceOf->tree().depth;
            }
        } else {
            path = parentPath.empty() ? out.name : parentPath + "/" + out.name;
        }
        for (const auto& key : o.items()) {
            static const char* known[] = {"name", "template", "position", "rotation", "scale", "ui", "active",
                                          "tag", "layer", "children", "components"};
            if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return key.key() == k; }))
                problem(path, "unknown key '" + key.key() + "'");
        }
        if (o.contains("components")) packComponents(o["components"], out, path);
        // A plain object counts itself, and so does one whose template failed to load, since it is
        // built as an empty object.
        if (!out.instanceOf) extent = {1, 1};
        if (o.contains("children")) {
            const json& children = o["children"];
            // Sized once before the loop, so the element each recursive call writes into does not
            // move.
            out.children.resize(children.size());
            for (std::size_t i = 0; i < children.size(); ++i) {
                const std::string childAt = at + ".children[" + std::to_string(i) + "]";
                Extent child;
                if (!packObject(children[i], out.children[i], childAt, path, child, error)) return false;
                // Counts add up while depth takes the deepest branch: three plain children bring
                // {1, 1} to {4, 2}.
                extent.objects += child.objects;
                extent.depth = std::max(extent.depth, child.depth + 1);
                // Checking after each child stops the walk early and lets the error name the child
                // that went over.
                if (!withinCaps(extent, childAt, error)) return false;
            }
        }
        // Needed for an object without children, whose template's totals the loop above never
        // checked.
        return withinCaps(extent, at, error);
    }

    static bool withinCaps(const Extent& extent, const std::string& at, std::string& error) {
        if (extent.objects > kMaxObjectsBuilt) {
            error = at + " builds more than " + std::to_string(kMaxObjectsBuilt) +
                    " objects, with the templates it places";
            return false;
        }
        if (extent.depth > kMaxBuiltDepth) {
            error = at + " nests objects more than " + std::to_string(kMaxBuiltDepth) +
                    " deep, with the templates it places";
            return false;
        }
        return true;
    }
};

}  // namespace

// Lists and objects are converted recursively, and null becomes an empty Value.
engine::Value neutralValue(const json& j) {
    switch (j.type()) {
    case json::value_t::boolean: return engine::Value(j.get<bool>());
    case json::value_t::number_integer: return engine::Value(j.get<std::int64_t>());
    // The parser gives non-negative whole numbers this type, so 5 arrives here and leaves as a
    // signed integer, as -5 does. Above INT64_MAX the value becomes a double, which cannot hold
    // every integer of that size exactly.
    case json::value_t::number_unsigned: {
        auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return engine::Value(static_cast<double>(u));
        return engine::Value(static_cast<std::int64_t>(u));
    }
    case json::value_t::number_float: return engine::Value(j.get<double>());
    case json::value_t::string: return engine::Value(j.get<std::string>());
    case json::value_t::array: {
        engine::ValueList list;
        list.reserve(j.size());
        for (const auto& e : j) list.push_back(neutralValue(e));
        return engine::Value(std::move(list));
    }
    case json::value_t::object: {
        engine::ValueRecord record;
        for (const auto& [k, v] : j.items()) record.emplace_back(k, neutralValue(v));
        return engine::Value(std::move(record));
    }
    default: return engine::Value();
    }
}

bool packTree(const std::string& source, const json& document, engine::PackedTree& out, std::string& error) {
    out.source = source;
    out.roots.clear();
    // On a document that is not an object, find returns end(), so a top-level list gets the same
    // error as a missing key.
    auto it = document.find("objects");
    if (it == document.end()) {
        error = "holds no \"objects\" list";
        return false;
    }
    const json& objects = *it;
    if (!objects.is_array()) {
        error = "objects must be a list";
        return false;
    }
    Packer packer{source};
    out.roots.resize(objects.size());
    out.objects = 0;
    out.depth = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const std::string at = "objects[" + std::to_string(i) + "]";
        Extent extent;
        // packObject sees one root at a time, so the running total is checked here: roots of
        // 150,000 and 60,000 objects each pass alone, but together make 210,000 and fail at the
        // second.
        if (!packer.packObject(objects[i], out.roots[i], at, "", extent, error) ||
            !Packer::withinCaps({out.objects + extent.objects, extent.depth}, at, error)) {
            // Drops the roots packed so far, so a caller never sees half a tree after a failure.
            out.roots.clear();
            out.objects = 0;
            out.depth = 0;
            return false;
        }
        out.objects += extent.objects;
        out.depth = std::max(out.depth, extent.depth);
    }
    return true;
}

}  // namespace content
