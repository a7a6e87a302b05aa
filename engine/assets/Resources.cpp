/*
 * Finds, loads and caches assets by type key and resource path, as the untyped half of the class's
 * templates. A load checks the path, the cache and the chain of loads in progress, and only then
 * finds the file and runs the registered loader, which may itself load other resources. Loaders
 * sit in a table of their own, so changing the root or unloading keeps the registrations. The
 * cache holds shared pointers, whose use counts decide what UnloadUnused can release. Nothing is
 * locked, so calls must not overlap between threads.
 */
#include "engine/assets/Resources.h"

#include "engine/assets/JsonDocument.h"
#include "engine/base/Log.h"
#include "engine/platform/os/FileSystem.h"

#include <concepts>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Engine {

namespace {

struct LoaderEntry {
    std::string typeName;
    std::vector<std::string> extensions;
    std::function<std::shared_ptr<void>(const std::string&, const std::string&, std::string&)> load;
};

// Loaders register from static initialisers, so this table must exist before anything else does.
std::unordered_map<const void*, LoaderEntry>& Loaders()
{
    // A function-local static is built on the first call, whichever source file's initialiser
    // makes it.
    static std::unordered_map<const void*, LoaderEntry> loaders;
    return loaders;
}

// Type and path together name a load, so one type may load the same path as another in progress
// without closing a cycle.
struct LoadingEntry {
    const void* type;
    std::string path;
};

struct State {
    std::string root = RUNNER_RESOURCES_DIR;
    std::unordered_map<const void*, std::unordered_map<std::string, std::shared_ptr<void>>> assets;
    // Used as a stack: the outermost load comes first, the running one is at the back.
    std::vector<LoadingEntry> loading;
    Resources::FolderLister lister;
};

// Never destroyed: cached assets may own engine objects, which must not outlive the object table at exit.
State& GetState()
{
    static State* state = new State();
    return *state;
}

// The os layer's folder listing, when it has one: FileSystem::ListFolder(folder, files, folders).
template <class FS>
bool PlatformListFolder(const std::string& folder, std::vector<std::string>& files, std::vector<std::string>& folders)
{
    // The test depends on the template parameter, so the call is compiled only where the function
    // exists; naming FileSystem directly would break a build without it.
    if constexpr (requires { { FS::ListFolder(folder, files, folders) } -> std::convertible_to<bool>; }) {
        return FS::ListFolder(folder, files, folders);
    } else {
        (void)files;
        (void)folders;
        Log::Error("Resources: cannot list the folder '" + folder +
                   "': this build has no folder listing (install one with Resources::SetFolderLister)");
        return false;
    }
}

bool ValidPath(const std::string& path, bool allowEmpty)
{
    // Empty stands for the resource folder itself, which can be listed but not loaded.
    if (path.empty())
        return allowEmpty;
    if (path.front() == '/' || path.back() == '/' || path.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    // Checks each name between slashes: "Maps/Map3" gives 4 characters from 0, then 4 from 5,
    // where no further slash ends the loop. A double slash shows up as an empty part, and refusing
    // ".." stops a path from climbing out of the folder.
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string_view part(path.data() + start, (slash == std::string::npos ? path.size() : slash) - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return true;
}

std::string JoinExtensions(const std::string& path, const std::vector<std::string>& extensions)
{
    std::string out;
    for (const std::string& extension : extensions)
        out += (out.empty() ? "" : " or ") + path + extension;
    return out;
}

} // namespace

void Resources::RegisterAny(const void* type, std::string typeName, std::vector<std::string> extensions, AnyLoader load)
{
    // Assets already cached for this type stay cached when its loader is replaced.
    Loaders()[type] = LoaderEntry{std::move(typeName), std::move(extensions), std::move(load)};
}

void Resources::SetRoot(std::string folder)
{
    // Paths are joined to the root with a '/' of their own, so "Data//" becomes "Data"; a lone "/"
    // is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    GetState().root = std::move(folder);
    // Cached paths are relative to the root, so without this the old folder's assets would answer
    // for the new one.
    UnloadAll();
}

const std::string& Resources::Root() { return GetState().root; }

void Resources::UnloadAll()
{
    GetState().assets.clear();
    JsonDocument::ForgetPrepared();
}

int Resources::UnloadUnused()
{
    int released = 0;
    // Letting one go can leave another unused (a template holding a material), so sweep until nothing moves.
    for (bool again = true; again;) {
        again = false;
        for (auto& [type, byPath] : GetState().assets)
            for (auto it = byPath.begin(); it != byPath.end();) {
                // A count of 1 means that the cache holds the only shared reference left.
                if (it->second.use_count() == 1) {
                    it = byPath.erase(it);
                    ++released;
                    // The tables have no useful order, so a material may be visited before the
                    // template holding it: one sweep then frees the template, the next the
                    // material, and a last one finds nothing and ends the loop.
                    again = true;
                } else {
                    ++it;
                }
            }
    }
    return released;
}

void Resources::SetFolderLister(FolderLister lister) { GetState().lister = std::move(lister); }

std::string Resources::FindFile(const void* type, const std::string& path)
{
    auto entry = Loaders().find(type);
    // An unknown type, a bad path and a missing file all give an empty string; LoadAny checks the
    // first two itself to word its errors apart.
    if (entry == Loaders().end() || !ValidPath(path, false))
        return {};
    for (const std::string& extension : entry->second.extensions) {
        std::string full = GetState().root + "/" + path + extension;
        if (FileSystem::Exists(full))
            return full;
    }
    return {};
}

std::shared_ptr<void> Resources::LoadAny(const void* type, const std::string& path, bool logErrors, std::string* error)
{
    // Log and `error` are served independently: Load asks for the first, LoadChecked for the
    // second.
    auto fail = [&](const std::string& message) -> std::shared_ptr<void> {
        if (logErrors)
            Log::Error(message);
        if (error)
            *error = message;
        return nullptr;
    };
    auto entryIt = Loaders().find(type);
    if (entryIt == Loaders().end())
        return fail("Resources: cannot load \"" + path + "\": no loader is registered for the type asked for");
    const LoaderEntry& entry = entryIt->second;
    if (!ValidPath(path, false))
        return fail("Resources: \"" + path +
                    "\" is not a resource path (names separated by '/', relative to the resource folder, "
                    "without the extension)");

    State& state = GetState();
    {
        auto& byPath = state.assets[type];
        // An asset enters the cache only after its loader returns, so one still loading is not
        // found here and reaches the cycle check.
        if (auto it = byPath.find(path); it != byPath.end())
            return it->second;
    }
    // If "A" loads "B" and "B" asks for "A" again, this refuses with "A -> B -> A" instead of
    // recursing without end.
    for (const LoadingEntry& loading : state.loading)
        if (loading.type == type && loading.path == path)
            return fail("cycle of resource references: " + LoadingChain(path));

    const std::string full = FindFile(type, path);
    if (full.empty()) {
        std::string hint;
        // Asking for "Diamond.json" makes FindFile look for "Diamond.json.json", which this hint
        // explains.
        for (const std::string& extension : entry.extensions)
            if (path.ends_with(extension))
                hint = "; resource paths are written without the extension";
        return fail(path + ": no such " + entry.typeName + " (no " + JoinExtensions(path, entry.extensions) +
                    " in the resource folder" + hint + ")");
    }

    state.loading.push_back({type, path});
    std::string loadError;
    std::shared_ptr<void> asset = entry.load(full, path, loadError);
    // Popped before the result is checked, so that a failed load does not stay in the chain and
    // make later tries look like cycles.
    GetState().loading.pop_back();
    // A failure is not cached, so the next load tries the file again.
    if (!asset)
        return fail(loadError.empty() ? path + ": the " + entry.typeName + " could not be loaded" : loadError);
    // The loader may have loaded others meanwhile: look the table up again.
    GetState().assets[type][path] = asset;
    return asset;
}

void Resources::PrepareAny(const void* type, const std::string& path)
{
    State& state = GetState();
    if (auto byType = state.assets.find(type); byType != state.assets.end() && byType->second.contains(path))
        return;
    // When no file is found the string is empty and fails the ".json" test below, so nothing is
    // read or reported.
    const std::string full = FindFile(type, path);
    std::string text;
    // The JSON loaders name the document as the resource path with its extension, as here.
    if (full.ends_with(".json") && FileSystem::ReadFile(full, text))
        JsonDocument::Prepare(text, path + ".json");
}

bool Resources::IsLoadingAny(const void* type, const std::string& path)
{
    for (const LoadingEntry& loading : GetState().loading)
        if (loading.type == type && loading.path == path)
            return true;
    return false;
}

std::string Resources::LoadingChain(const std::string& next)
{
    std::string chain;
    for (const LoadingEntry& loading : GetState().loading)
        chain += loading.path + " -> ";
    return chain + next;
}

std::vector<std::string> Resources::ListAny(const void* type, const std::string& folder)
{
    auto entryIt = Loaders().find(type);
    if (entryIt == Loaders().end()) {
        Log::Error("Resources: cannot list \"" + folder + "\": no loader is registered for the type asked for");
        return {};
    }
    if (!ValidPath(folder, true)) {
        Log::Error("Resources: \"" + folder + "\" is not a resource folder path");
        return {};
    }
    const std::vector<std::string>& extensions = entryIt->second.extensions;
    const State& state = GetState();
    // The set sorts the paths and merges doubles, as when one name exists with two of the
    // extensions.
    std::set<std::string> found;
    // Folders still to visit, relative to the root. One that is missing or cannot be listed is
    // skipped and the rest are still walked.
    std::vector<std::string> pending{folder};
    while (!pending.empty()) {
        const std::string relative = pending.back();
        pending.pop_back();
        const std::string full = state.root + (relative.empty() ? "" : "/" + relative);
        if (!FileSystem::Exists(full)) {
            Log::Error("Resources: no folder \"" + relative + "\" in the resource folder");
            continue;
        }
        std::vector<std::string> files;
        std::vector<std::string> folders;
        const bool listed = state.lister ? state.lister(full, files, folders)
                                         : PlatformListFolder<FileSystem>(full, files, folders);
        if (!listed)
            continue;
        for (const std::string& file : files) {
            if (file.empty() || file.front() == '.')
                continue;
            for (const std::string& extension : extensions)
                if (file.size() > extension.size() && file.ends_with(extension)) {
                    // "Map3.json" without ".json" keeps 9 - 5 = 4 characters, and in the folder
                    // "Maps" is stored as "Maps/Map3".
                    const std::string stem = file.substr(0, file.size() - extension.size());
                    found.insert(relative.empty() ? stem : relative + "/" + stem);
                    break;
                }
        }
        // Leaving out names with a leading dot also drops "." and "..", should a lister return
        // them; following those would keep the walk from ending.
        for (const std::string& sub : folders)
            if (!sub.empty() && sub.front() != '.')
                pending.push_back(relative.empty() ? sub : relative + "/" + sub);
    }
    return {found.begin(), found.end()};
}

std::vector<std::shared_ptr<void>> Resources::LoadAllAny(const void* type, const std::string& folder)
{
    std::vector<std::shared_ptr<void>> out;
    // The list is complete before the first load, so loaders that load further resources do not
    // disturb it.
    for (const std::string& path : ListAny(type, folder))
        if (std::shared_ptr<void> asset = LoadAny(type, path, true, nullptr))
            out.push_back(std::move(asset));
    return out;
}

bool Resources::ReadText(const std::string& fullPath, const std::string& fileName, std::string& text,
                         std::string& error)
{
    if (FileSystem::ReadFile(fullPath, text))
        return true;
    // Names the file as the caller gave it, not by its full path on disk.
    error = fileName + ": the file cannot be read";
    return false;
}

} // namespace Engine
