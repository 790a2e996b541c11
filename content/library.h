#pragma once
// Scene and template files in their packed form. Embedded content is parsed
// once per process and kept; content read from a --content folder is read
// again on every load, so edits show at the next load.
//
// Every load first registers the shared city and effect assets
// (content/city_assets.h) that its fields may name.
//
// Templates live in templates/NAME.json, hold exactly one top-level object, and
// are added to engine::AssetTable::global() under kind "Template" and their
// name as they load.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/packed_object.h"
#include "engine/core/template.h"

namespace content {

/// A scene (or any tree) file; nullptr with a one-line reason naming the file.
std::shared_ptr<const engine::PackedTree> loadTree(std::string_view file, std::string& error);
/// The template of that name (templates/NAME.json); nullptr with a reason.
std::shared_ptr<const engine::Template> loadTemplate(std::string_view name, std::string& error);

/// The three stages of loading a tree, for loads spread over frames.
class TreeLoad {
public:
    explicit TreeLoad(std::string file) : m_file(std::move(file)) {}
    /// Reads the file (or finds it already packed). False with a reason.
    bool read(std::string& error);
    /// Parses the JSON text.
    bool parse(std::string& error);
    /// Packs it (component problems are error lines); false with a reason when the tree is malformed.
    bool pack(std::string& error);
    /// The packed tree after pack(), or after read() when it was cached.
    std::shared_ptr<const engine::PackedTree> tree() const { return m_tree; }
    const std::string& file() const { return m_file; }

private:
    std::string m_file;
    std::optional<std::string> m_text;
    nlohmann::json m_document;
    std::shared_ptr<const engine::PackedTree> m_tree;
};

/// Forgets every cached tree and template (tests that change content files).
void clearContentCache();

}  // namespace content
