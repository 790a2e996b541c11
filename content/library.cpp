#include "content/library.h"

#include <algorithm>
#include <map>
#include <vector>

#include "content/city_assets.h"
#include "content/content_files.h"
#include "content/house_ad_assets.h"
#include "content/model_assets.h"
#include "content/packer.h"
#include "engine/core/asset_table.h"
#include "kits/shooter/shooter_kit.h"

namespace content {

namespace {
// Embedded content does not change while the process runs: one parse each.
std::map<std::string, std::shared_ptr<const engine::PackedTree>, std::less<>>& treeCache() {
    static std::map<std::string, std::shared_ptr<const engine::PackedTree>, std::less<>> cache;
    return cache;
}
std::map<std::string, std::shared_ptr<const engine::Template>, std::less<>>& templateCache() {
    static std::map<std::string, std::shared_ptr<const engine::Template>, std::less<>> cache;
    return cache;
}
// Templates being loaded right now, to catch one that places itself.
std::vector<std::string>& loading() {
    static std::vector<std::string> names;
    return names;
}
}  // namespace

void clearContentCache() {
    treeCache().clear();
    templateCache().clear();
    clearModelCache();
}

bool TreeLoad::read(std::string& error) {
    // Asset names in fields are looked up while packing, so the shared assets
    // must be there first; a table emptied since the last load is filled again.
    registerCityAssets();
    registerHouseAdAssets();
    registerModelAssets();
    // Files name the kits' classes and assets: they must be known before packing.
    kits::shooter::registerShooterKit();
    m_tree = nullptr;
    m_text.reset();
    if (embedded())
        if (auto it = treeCache().find(m_file); it != treeCache().end()) {
            m_tree = it->second;
            return true;
        }
    std::string text;
    if (!readContentFile(m_file, text, error)) return false;
    m_text = std::move(text);
    return true;
}

bool TreeLoad::parse(std::string& error) {
    if (m_tree) return true;
    if (!m_text) {
        error = "Cannot read " + m_file;
        return false;
    }
    m_document = nlohmann::json::parse(*m_text, nullptr, false);
    m_text.reset();
    if (m_document.is_discarded() || !m_document.is_object()) {
        error = m_file + " is not a JSON object";
        return false;
    }
    return true;
}

bool TreeLoad::pack(std::string& error) {
    if (m_tree) return true;
    auto tree = std::make_shared<engine::PackedTree>();
    std::string why;
    bool ok = packTree(m_file, m_document, *tree, why);
    m_document = nlohmann::json();
    if (!ok) {
        error = m_file + ": " + why;
        return false;
    }
    m_tree = tree;
    if (embedded()) treeCache()[m_file] = m_tree;
    return true;
}

std::shared_ptr<const engine::PackedTree> loadTree(std::string_view file, std::string& error) {
    TreeLoad load{std::string(file)};
    if (!load.read(error) || !load.parse(error) || !load.pack(error)) return nullptr;
    return load.tree();
}

std::shared_ptr<const engine::Template> loadTemplate(std::string_view name, std::string& error) {
    registerCityAssets();
    registerHouseAdAssets();
    registerModelAssets();
    kits::shooter::registerShooterKit();
    if (embedded())
        if (auto it = templateCache().find(name); it != templateCache().end()) {
            // The asset table is emptied with the process state; the parse is not.
            auto& assets = engine::AssetTable::global();
            if (!assets.find<engine::Template>(name)) assets.add<engine::Template>(std::string(name), it->second);
            return it->second;
        }
    bool plainName = !name.empty() && name.find('/') == std::string_view::npos &&
                     name.find('\\') == std::string_view::npos && name != "." && name != "..";
    if (!plainName) {
        error = "unknown template '" + std::string(name) + "'";
        return nullptr;
    }
    auto& active = loading();
    if (std::find(active.begin(), active.end(), name) != active.end()) {
        error = "template " + std::string(name) + " places itself";
        return nullptr;
    }
    active.emplace_back(name);
    std::string why;
    auto tree = loadTree("templates/" + std::string(name) + ".json", why);
    active.pop_back();
    if (!tree) {
        error = "template " + std::string(name) + ": " + why;
        return nullptr;
    }
    if (tree->roots.size() != 1) {
        error = tree->source + " must hold exactly one object, not " + std::to_string(tree->roots.size());
        return nullptr;
    }
    auto made = std::make_shared<const engine::Template>(std::string(name), *tree);
    engine::AssetTable::global().add<engine::Template>(std::string(name), made);
    if (embedded()) templateCache()[std::string(name)] = made;
    return made;
}

}  // namespace content
