#pragma once
// Shared immutable assets by name: templates, sprites, materials, meshes,
// animator controllers … The content layer fills a table as it loads files;
// scene files, templates and the property registry find assets in it by kind
// and name. A kind is the asset class's own name ("Sprite", "Template").
//
// The table keeps every asset alive for as long as it holds it; callers keep
// their std::shared_ptr<const T>, so clearing the table never frees an asset
// still in use.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

namespace engine {

/// The unqualified class name of a type ("Sprite" for engine::Sprite).
std::string unqualifiedTypeName(const std::type_info& type);

/// The kind under which assets of class T are stored.
template <class T>
std::string assetKind() {
    return unqualifiedTypeName(typeid(T));
}

class AssetTable {
public:
    /// The process's table, filled by the content layer.
    static AssetTable& global();

    /// Adds or replaces the asset of T's kind and that name.
    template <class T>
    void add(std::string name, std::shared_ptr<const T> asset) {
        addRaw(assetKind<T>(), std::move(name), std::shared_ptr<const void>(std::move(asset)));
    }
    /// nullptr when there is no asset of T's kind and that name.
    template <class T>
    std::shared_ptr<const T> find(std::string_view name) const {
        return std::static_pointer_cast<const T>(findRaw(assetKind<T>(), name));
    }

    void addRaw(std::string kind, std::string name, std::shared_ptr<const void> asset);
    std::shared_ptr<const void> findRaw(std::string_view kind, std::string_view name) const;
    /// The name an asset is stored under; empty when the table does not hold it.
    std::string nameOf(std::string_view kind, const void* asset) const;
    bool empty() const { return m_assets.empty(); }
    void clear() { m_assets.clear(); }

private:
    // kind → name → asset
    std::map<std::string, std::map<std::string, std::shared_ptr<const void>, std::less<>>, std::less<>> m_assets;
};

}  // namespace engine
