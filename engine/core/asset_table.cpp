/*
 * Stores assets type-erased under a kind and a name, the kind being derived from the C++ class
 * name. The typed add() and find() in the header go through addRaw() and findRaw() with the same
 * kind, which is what makes the cast back to T match.
 */
#include "engine/core/asset_table.h"

#include <cxxabi.h>

#include <cstdlib>

namespace engine {

std::string unqualifiedTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so it is released with std::free. If demangling
    // fails, the raw type name is used.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                          &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

AssetTable& AssetTable::global() {
    static AssetTable table;
    return table;
}

void AssetTable::addRaw(std::string kind, std::string name, std::shared_ptr<const void> asset) {
    m_assets[std::move(kind)][std::move(name)] = std::move(asset);
}

std::shared_ptr<const void> AssetTable::findRaw(std::string_view kind, std::string_view name) const {
    auto k = m_assets.find(kind);
    if (k == m_assets.end()) return nullptr;
    auto n = k->second.find(name);
    return n == k->second.end() ? nullptr : n->second;
}

std::string AssetTable::nameOf(std::string_view kind, const void* asset) const {
    if (!asset) return {};
    auto k = m_assets.find(kind);
    if (k == m_assets.end()) return {};
    // A linear search by address; an asset held under several names gives the alphabetically
    // first.
    for (const auto& [name, held] : k->second)
        if (held.get() == asset) return name;
    return {};
}

}  // namespace engine
