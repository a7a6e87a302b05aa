#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

/// Content loaded by resource path: the path relative to the resource folder, without the extension
/// ("Maps/Map3", "Skins/Skin0", "Diamond"). Each asset type plugs in a loader once (usually from a static
/// initialiser in its .cpp); loads are cached, so the same path gives the same object until unloaded.
class Resources {
public:
    /// Makes an asset from a file. `fullPath` is the file to read, `resourcePath` the path asked for (for
    /// messages). On failure returns null and sets `error` to one line naming the file and what is wrong.
    template <class T>
    using LoadFunction = std::function<std::shared_ptr<T>(const std::string& fullPath,
                                                          const std::string& resourcePath, std::string& error)>;

    /// Lists one folder: the names (not paths) of its files and of its subfolders. False when it cannot be read.
    using FolderLister = std::function<bool(const std::string& folder, std::vector<std::string>& files,
                                            std::vector<std::string>& folders)>;

    /// Registers the loader of an asset type. `typeName` names the type in messages ("template");
    /// `extensions` are tried in order (".json"). A second registration for the same type replaces the first.
    template <class T>
    static void RegisterLoader(std::string typeName, std::vector<std::string> extensions, LoadFunction<T> load)
    {
        RegisterAny(TypeKey<T>(), std::move(typeName), std::move(extensions),
                    [load = std::move(load)](const std::string& fullPath, const std::string& resourcePath,
                                             std::string& error) -> std::shared_ptr<void> {
                        return load(fullPath, resourcePath, error);
                    });
    }

    /// Registers the loader of a type kept as one JSON file: the file's text goes to
    /// `parse(text, resourcePath, error)`; a file that cannot be read is reported as such.
    template <class T>
    static void RegisterJsonLoader(std::string typeName,
                                   std::shared_ptr<T> (*parse)(const std::string& text, const std::string& resourcePath,
                                                               std::string& error))
    {
        RegisterLoader<T>(std::move(typeName), {".json"},
                          [parse](const std::string& fullPath, const std::string& resourcePath,
                                  std::string& error) -> std::shared_ptr<T> {
                              std::string text;
                              if (!ReadText(fullPath, resourcePath + ".json", text, error))
                                  return nullptr;
                              return parse(text, resourcePath, error);
                          });
    }

    /// The resource folder; by default the game's Src/Resources. Changing it forgets every loaded resource.
    static void SetRoot(std::string folder);
    static const std::string& Root();

    /// The resource, or null with an error line in the log when it is missing or damaged.
    template <class T>
    [[nodiscard]] static std::shared_ptr<T> Load(const std::string& path)
    {
        return std::static_pointer_cast<T>(LoadAny(TypeKey<T>(), path, true, nullptr));
    }
    /// As Load, but the problem goes to `error` instead of the log (content checks, tests, loaders).
    template <class T>
    [[nodiscard]] static std::shared_ptr<T> LoadChecked(const std::string& path, std::string& error)
    {
        return std::static_pointer_cast<T>(LoadAny(TypeKey<T>(), path, false, &error));
    }
    /// Reads and parses ahead the file of a resource kept as JSON (a template), so that its load only builds
    /// it: a large one can be read in one frame and loaded in another. Nothing happens for one already loaded,
    /// missing or kept in another kind of file; a damaged one is reported by its load, as ever.
    template <class T>
    static void Prepare(const std::string& path)
    {
        PrepareAny(TypeKey<T>(), path);
    }
    /// True when a file for this type exists at the path (loaded or not); says nothing about its content.
    template <class T>
    static bool Exists(const std::string& path)
    {
        return !FindFile(TypeKey<T>(), path).empty();
    }
    /// Every resource of the type in the folder and its subfolders ("" is the resource folder itself), sorted
    /// by resource path. Damaged ones are logged and left out.
    template <class T>
    [[nodiscard]] static std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder)
    {
        std::vector<std::shared_ptr<T>> out;
        for (std::shared_ptr<void>& asset : LoadAllAny(TypeKey<T>(), folder))
            out.push_back(std::static_pointer_cast<T>(std::move(asset)));
        return out;
    }
    /// The resource paths LoadAll would load, sorted.
    template <class T>
    static std::vector<std::string> List(const std::string& folder)
    {
        return ListAny(TypeKey<T>(), folder);
    }

    /// True while the resource is being loaded (a load of it now would be a cycle).
    template <class T>
    static bool IsLoading(const std::string& path)
    {
        return IsLoadingAny(TypeKey<T>(), path);
    }
    /// The resource paths being loaded, outermost first, joined by " -> ", then `next`: the chain a cycle closes.
    static std::string LoadingChain(const std::string& next);

    /// Forgets every loaded resource; objects already made from them are not affected.
    static void UnloadAll();
    /// Lets go of the loaded resources that nothing outside the cache holds any more (also those only such
    /// resources held); what is still in use stays cached, so loading it again gives the same object. Answers
    /// how many were let go.
    static int UnloadUnused();
    /// Replaces how folders are listed (tests, packaged builds); null restores the os layer's listing.
    static void SetFolderLister(FolderLister lister);

private:
    /// The file's whole text; false with "<fileName>: the file cannot be read" in `error`.
    [[nodiscard]] static bool ReadText(const std::string& fullPath, const std::string& fileName, std::string& text,
                                       std::string& error);

    using AnyLoader = std::function<std::shared_ptr<void>(const std::string& fullPath,
                                                          const std::string& resourcePath, std::string& error)>;

    template <class T>
    static const void* TypeKey()
    {
        static const char key = 0;
        return &key;
    }

    static void RegisterAny(const void* type, std::string typeName, std::vector<std::string> extensions,
                            AnyLoader load);
    [[nodiscard]] static std::shared_ptr<void> LoadAny(const void* type, const std::string& path, bool logErrors, std::string* error);
    static std::string FindFile(const void* type, const std::string& path);
    static std::vector<std::shared_ptr<void>> LoadAllAny(const void* type, const std::string& folder);
    static std::vector<std::string> ListAny(const void* type, const std::string& folder);
    static bool IsLoadingAny(const void* type, const std::string& path);
    static void PrepareAny(const void* type, const std::string& path);
};

} // namespace Engine
