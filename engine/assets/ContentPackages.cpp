/*
 * Keeps a list of named packages, each with its folders and an arrived flag that only ever goes
 * from false to true. Expect adds or updates an entry, Arrive flips its flag and tells the
 * listeners, and IsPending matches a path against the folders of entries still waiting. Expect has
 * to come before Arrive for the same name, since an arrival nobody declared is logged and dropped.
 */
#include "engine/assets/ContentPackages.h"

#include "engine/base/Log.h"

namespace Engine {

namespace {

// "Sounds" holds "Sounds", "Sounds/Musics/Home" and "Sounds/"; not "SoundsExtra".
bool IsWithin(const std::string& path, const std::string& folder)
{
    if (path.compare(0, folder.size(), folder) != 0)
        return false;
    // The character after the prefix decides: for folder "Sounds", index 6 of "SoundsExtra" is
    // 'E', so it is outside.
    return path.size() == folder.size() || path[folder.size()] == '/';
}

} // namespace

ContentPackages& ContentPackages::Instance()
{
    static ContentPackages packages;
    return packages;
}

void ContentPackages::Expect(const std::string& package, std::vector<std::string> folders)
{
    // IsWithin looks for the slash just after the folder name, so a stored "Sounds/" would miss
    // "Sounds/Musics".
    for (std::string& folder : folders)
        while (!folder.empty() && folder.back() == '/')
            folder.pop_back();
    if (Package* known = Find(package)) {
        // A repeated declaration replaces the folder list of a waiting package instead of adding
        // to it.
        if (!known->arrived)
            known->folders = std::move(folders);
        return;
    }
    _packages.push_back(Package{package, std::move(folders), false});
}

void ContentPackages::Arrive(const std::string& package)
{
    Package* known = Find(package);
    if (!known) {
        Log::Warning("Content: package '" + package + "' arrived but was never expected; ignored");
        return;
    }
    if (known->arrived)
        return;
    // Set before the event is raised, so a listener that asks IsPending from its handler already
    // gets the new answer.
    known->arrived = true;
    Log::Info("Content: package '" + package + "' arrived");
    onArrived.Raise(package);
}

bool ContentPackages::IsPending(const std::string& resourcePath) const
{
    // A folder declared by two packages stays pending until both have arrived.
    for (const Package& package : _packages)
        if (!package.arrived)
            for (const std::string& folder : package.folders)
                if (IsWithin(resourcePath, folder))
                    return true;
    return false;
}

bool ContentPackages::HasArrived(const std::string& package) const
{
    const Package* known = Find(package);
    return known && known->arrived;
}

void ContentPackages::Clear()
{
    _packages.clear();
}

ContentPackages::Package* ContentPackages::Find(const std::string& name)
{
    for (Package& package : _packages)
        if (package.name == name)
            return &package;
    return nullptr;
}

const ContentPackages::Package* ContentPackages::Find(const std::string& name) const
{
    for (const Package& package : _packages)
        if (package.name == name)
            return &package;
    return nullptr;
}

} // namespace Engine
