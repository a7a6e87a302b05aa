#pragma once

#include "engine/assets/FieldCodec.h"
#include "engine/assets/Resources.h"
#include "engine/base/Assert.h"

#include <memory>
#include <string>

namespace Engine {

/// A field that names another resource by path ("Prefabs/Diamond", "Materials/Gold"). The resource is loaded
/// while the file is read, so a missing or damaged one refuses the file that names it.
template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::nullptr_t) {}
    AssetRef(std::shared_ptr<T> asset, std::string path) : _asset(std::move(asset)), _path(std::move(path)) {}

    /// Loads by path; unset (with an error line) when the resource is missing.
    static AssetRef Load(const std::string& path) { return AssetRef(Resources::Load<T>(path), path); }

    T* Get() const { return _asset.get(); }
    const std::shared_ptr<T>& Shared() const { return _asset; }
    /// The path it was read from; empty when unset.
    const std::string& Path() const { return _path; }
    bool IsSet() const { return _asset != nullptr; }
    explicit operator bool() const { return IsSet(); }

    T* operator->() const
    {
        QV_ASSERT_MSG(IsSet(), "use of an unset resource reference");
        return _asset.get();
    }
    T& operator*() const
    {
        QV_ASSERT_MSG(IsSet(), "use of an unset resource reference");
        return *_asset;
    }

    bool operator==(const AssetRef& other) const { return _asset == other._asset; }
    bool operator==(std::nullptr_t) const { return !IsSet(); }

private:
    std::shared_ptr<T> _asset;
    std::string _path;
};

/// A resource path, or null for none.
template <class T>
struct FieldCodec<AssetRef<T>> {
    static const char* Kind() { return "resource path"; }
    static bool Read(const nlohmann::json& j, AssetRef<T>& out, FieldReader& reader)
    {
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!j.is_string()) {
            reader.Error("expected the path of a resource (\"Folder/Name\", without the extension) or null");
            return false;
        }
        const std::string path = j.get<std::string>();
        std::string error;
        std::shared_ptr<T> asset = Resources::LoadChecked<T>(path, error);
        if (!asset) {
            reader.Error("cannot load \"" + path + "\": " + error);
            return false;
        }
        out = AssetRef<T>(std::move(asset), path);
        return true;
    }
};

} // namespace Engine
