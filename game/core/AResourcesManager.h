#pragma once

#include "game/core/QVBehaviour.h"

#include "engine/assets/AssetRef.h"
#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/JsonDocument.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/scene/Component.h"
#include "engine/base/Log.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {
class AudioClip;
}

namespace Quorvel {

/// The name a resource type goes by in the loading log lines: a component's class name, else a specialisation.
template <class T>
struct ResourceTypeName {
    static const char* Get()
    {
        static_assert(requires { T::TYPE_NAME; }, "give this resource type a ResourceTypeName specialisation");
        return T::TYPE_NAME;
    }
};
template <>
struct ResourceTypeName<Engine::Template> {
    static const char* Get() { return "Template"; }
};
template <>
struct ResourceTypeName<Engine::TextAsset> {
    static const char* Get() { return "TextAsset"; }
};
template <>
struct ResourceTypeName<Engine::AudioClip> {
    static const char* Get() { return "AudioClip"; }
};

/// Loading by resource path, shared by the level catalogue, the sound library and the text catalogue.
///
/// A type parameter names what is loaded. An asset type (TextAsset, AudioClip, Template) loads that asset; a
/// component type loads the template whose root object carries one (a map template for Map), which is how
/// catalogues hold prefabs: `Load<Map>("Maps/Map3")` is the template of Maps/Map3 if its root has a Map.
/// A resource that is absent, or a template without the component, answers none without a log line; a damaged
/// file is reported by the engine.
class AResourcesManager : public QVBehaviour {
    QV_COMPONENT(AResourcesManager, QVBehaviour)
public:
    template <class T>
    static constexpr bool IS_COMPONENT_RESOURCE = std::is_base_of_v<Engine::Component, T>;
    /// What a load of T gives: a template reference for a component type, else the asset.
    template <class T>
    using Resource = std::conditional_t<IS_COMPONENT_RESOURCE<T>, Engine::TemplateRef, std::shared_ptr<T>>;

    template <class T>
    static Resource<T> Load(const std::string& path);
    /// Loads path + i for i = startIndex, startIndex + 1, ... up to the first one missing, then logs
    /// "[path] : count TypeName load !".
    template <class T>
    static std::vector<Resource<T>> LoadIterator(const std::string& path, int startIndex);
    /// Every resource of the type in the folder (subfolders included) by object name: a template's root name, an
    /// asset's file name. A later one with the same name replaces an earlier one. Logs the same line as
    /// LoadIterator. A folder that does not exist gives an empty dictionary.
    template <class T>
    static std::map<std::string, Resource<T>> LoadDictionary(const std::string& path);
    /// The text resource at `file` read into a new T (a record with a Describe block). Missing: logs
    /// "[ JSON: file not found !" and answers null; damaged: logs the problem and answers null.
    template <class T>
    static std::shared_ptr<T> LoadJson(const std::string& file);

    /// Asks for the resources that nothing uses any more to be let go, at the next per-frame step.
    void UnloadUnusedAssets();
    void DebugCheckNbResources(const std::string& path, int nb);

protected:
    AResourcesManager() = default;
    void OnUpdate(float dt) override;

    /// Calls `loadOne(path + i)` for i = startIndex, ... until it answers false, then logs the count line.
    static int LoadSequence(const std::string& path, int startIndex, const char* typeName,
                            const std::function<bool(const std::string& resourcePath)>& loadOne);
    static void LogLoaded(const std::string& path, size_t count, const char* typeName);
    static bool FolderExists(const std::string& path);
    static std::string FileName(const std::string& resourcePath);
    static void LogJsonNotFound(const std::string& file);

private:
    bool _needUnload = false;
};

template <class T>
AResourcesManager::Resource<T> AResourcesManager::Load(const std::string& path)
{
    if constexpr (IS_COMPONENT_RESOURCE<T>) {
        if (!Engine::Resources::Exists<Engine::Template>(path))
            return {};
        std::shared_ptr<Engine::Template> loaded = Engine::Resources::Load<Engine::Template>(path);
        if (!loaded || !loaded->template Peek<T>())
            return {};
        return Engine::TemplateRef(std::move(loaded), path);
    } else {
        if (!Engine::Resources::Exists<T>(path))
            return {};
        return Engine::Resources::Load<T>(path);
    }
}

template <class T>
std::vector<AResourcesManager::Resource<T>> AResourcesManager::LoadIterator(const std::string& path, int startIndex)
{
    std::vector<Resource<T>> out;
    LoadSequence(path, startIndex, ResourceTypeName<T>::Get(), [&out](const std::string& resourcePath) {
        Resource<T> loaded = Load<T>(resourcePath);
        if (!loaded)
            return false;
        out.push_back(std::move(loaded));
        return true;
    });
    return out;
}

template <class T>
std::map<std::string, AResourcesManager::Resource<T>> AResourcesManager::LoadDictionary(const std::string& path)
{
    using File = std::conditional_t<IS_COMPONENT_RESOURCE<T>, Engine::Template, T>;
    std::map<std::string, Resource<T>> out;
    if (FolderExists(path))
        for (const std::string& resourcePath : Engine::Resources::List<File>(path)) {
            Resource<T> loaded = Load<T>(resourcePath);
            if (!loaded)
                continue;
            if constexpr (IS_COMPONENT_RESOURCE<T>)
                out[loaded->Name()] = std::move(loaded);
            else
                out[FileName(resourcePath)] = std::move(loaded);
        }
    LogLoaded(path, out.size(), ResourceTypeName<T>::Get());
    return out;
}

template <class T>
std::shared_ptr<T> AResourcesManager::LoadJson(const std::string& file)
{
    std::shared_ptr<Engine::TextAsset> text = Load<Engine::TextAsset>(file);
    if (!text) {
        LogJsonNotFound(file);
        return nullptr;
    }
    std::string error;
    std::shared_ptr<const nlohmann::json> document = Engine::JsonDocument::Parse(text->Text(), file, error);
    if (!document) {
        Engine::Log::Error(error);
        return nullptr;
    }
    auto out = std::make_shared<T>();
    Engine::FieldReader reader(file);
    if (!Engine::FieldCodec<T>::Read(*document, *out, reader) || reader.HasError()) {
        Engine::Log::Error(reader.ErrorMessage());
        return nullptr;
    }
    return out;
}

} // namespace Quorvel
