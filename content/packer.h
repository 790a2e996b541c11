#pragma once
// Scene and template files (JSON) into the engine's packed form. The format is
// written down in content/README.md.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/packed_object.h"

namespace content {

/// Packs a parsed file. A file whose object tree is malformed (an object
/// without a text name, a transform that is not three numbers, flags of the
/// wrong type, lists that are not lists) is unusable as a whole: false, with
/// `error` saying where ("objects[0].children must be a list"). Problems inside
/// components (an unknown class or field, a value of the wrong type, an
/// unknown template) are error lines naming the file, the object path and the
/// field; the rest of the file is packed.
/// A file must hold an "objects" list (`{}` is no scene). One build of a tree
/// may make at most kMaxObjectsBuilt objects nested at most kMaxBuiltDepth
/// deep, counting what the templates it places build: a tree beyond either
/// is malformed, its error naming the first object that goes over.
bool packTree(const std::string& source, const nlohmann::json& document, engine::PackedTree& out, std::string& error);

inline constexpr std::size_t kMaxObjectsBuilt = 200'000;
inline constexpr int kMaxBuiltDepth = 1'000;
/// JSON nesting a content file may have (checked before parsing; each object
/// level of a tree is two: the object and its children list).
inline constexpr int kMaxJsonDepth = 512;
/// Templates placing templates, each still loading: a chain longer than this is refused.
inline constexpr int kMaxTemplateChain = 200;
/// A content file larger than this is refused before it is read whole.
inline constexpr std::size_t kMaxContentFileBytes = 64u << 20;

/// A JSON value in the neutral form the property registry converts from.
engine::Value neutralValue(const nlohmann::json& json);

}  // namespace content
