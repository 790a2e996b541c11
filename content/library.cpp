#include "content/library.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "content/city_assets.h"
#include "content/content_files.h"
#include "content/house_ad_assets.h"
#include "content/packer.h"
#include "content/sound_assets.h"
#include "engine/core/log.h"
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

// A folder is read again at every load, but within one load (a scene, or a
// template with all it places) each template is read once, failures too: a
// template placed ten times by each of nine others is ten reads, not 10^9.
struct PassEntry {
    std::shared_ptr<const engine::Template> made;
    std::string error;
};
struct Pass {
    int depth = 0;
    std::map<std::string, PassEntry, std::less<>> templates;
};
Pass& pass() {
    static Pass p;
    return p;
}
struct PassScope {
    PassScope() { ++pass().depth; }
    ~PassScope() {
        if (--pass().depth == 0) pass().templates.clear();
    }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;
};
}  // namespace

void clearContentCache() {
    treeCache().clear();
    templateCache().clear();
}

bool TreeLoad::read(std::string& error) {
    // Asset names in fields are looked up while packing, so the shared assets
    // must be there first; a table emptied since the last load is filled again.
    registerCityAssets();
    registerHouseAdAssets();
    registerSoundAssets();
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

namespace {
// The line and column (from 1) of byte `at`.
std::string lineAndColumn(std::string_view text, std::size_t at) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == '\n') ++line, column = 1;
        else if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) ++column;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Brackets nested deeper than the cap, found before parsing: the packer walks
// a tree by recursion, and a file 16,000 levels deep would overflow the stack.
std::optional<std::size_t> tooDeepAt(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return std::nullopt;
}
}  // namespace

bool TreeLoad::parse(std::string& error) {
    if (m_tree) return true;
    if (!m_text) {
        error = "Cannot read " + m_file;
        return false;
    }
    if (auto at = tooDeepAt(*m_text)) {
        error = m_file + " nests lists and objects more than " + std::to_string(kMaxJsonDepth) + " deep (at " +
                lineAndColumn(*m_text, *at) + ")";
        m_text.reset();
        return false;
    }
    try {
        m_document = nlohmann::json::parse(*m_text);
    } catch (const nlohmann::json::parse_error& e) {
        // Its own text names the place; ours names it the same way for every file.
        std::string what = e.what();
        if (auto colon = what.find(": ", what.find("column")); colon != std::string::npos) what = what.substr(colon + 2);
        error = m_file + " is not a JSON object: " + lineAndColumn(*m_text, e.byte ? e.byte - 1 : 0) + ": " +
                engine::printable(what, 200);
        m_text.reset();
        return false;
    }
    m_text.reset();
    if (!m_document.is_object()) {
        error = m_file + " is not a JSON object";
        return false;
    }
    return true;
}

bool TreeLoad::pack(std::string& error) {
    if (m_tree) return true;
    PassScope scope;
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
    registerSoundAssets();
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
    PassScope scope;
    if (auto it = pass().templates.find(name); it != pass().templates.end()) {
        error = it->second.error;
        if (it->second.made && !engine::AssetTable::global().find<engine::Template>(name))
            engine::AssetTable::global().add<engine::Template>(std::string(name), it->second.made);
        return it->second.made;
    }
    auto& active = loading();
    if (std::find(active.begin(), active.end(), name) != active.end()) {
        error = "template " + std::string(name) + " places itself";
        return nullptr;
    }
    // Each template placed while another loads is loaded inside it: a long
    // chain would run the stack out.
    if (active.size() >= static_cast<std::size_t>(kMaxTemplateChain)) {
        error = "template " + std::string(name) + " is placed " + std::to_string(active.size()) +
                " templates deep (from " + active.front() + "), more than " + std::to_string(kMaxTemplateChain);
        return nullptr;
    }
    active.emplace_back(name);
    std::string why;
    auto tree = loadTree("templates/" + std::string(name) + ".json", why);
    active.pop_back();
    auto failed = [&](std::string reason) {
        error = reason;
        pass().templates[std::string(name)] = {nullptr, std::move(reason)};
        return nullptr;
    };
    if (!tree) return failed("template " + std::string(name) + ": " + why);
    if (tree->roots.size() != 1)
        return failed(tree->source + " must hold exactly one object, not " + std::to_string(tree->roots.size()));
    auto made = std::make_shared<const engine::Template>(std::string(name), *tree);
    engine::AssetTable::global().add<engine::Template>(std::string(name), made);
    if (embedded()) templateCache()[std::string(name)] = made;
    pass().templates[std::string(name)] = {made, ""};
    return made;
}

}  // namespace content
