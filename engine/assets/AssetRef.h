#pragma once

#include "engine/assets/Resources.h"
#include "engine/base/Assert.h"

#include <memory>
#include <string>

namespace Engine {

/// A field that names another resource by path ("Prefabs/Diamond", "Materials/Gold"). The resource is loaded
/// while the file is read, so a missing or damaged one refuses the file that names it.
/// (Its reading is FieldCodec<AssetRef<T>>, in FieldCodec.h: headers that hold one need no JSON.)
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

} // namespace Engine
