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
bool packTree(const std::string& source, const nlohmann::json& document, engine::PackedTree& out, std::string& error);

/// A JSON value in the neutral form the property registry converts from.
engine::Value neutralValue(const nlohmann::json& json);

}  // namespace content
