#pragma once

#include "engine/scene/Event.h"

#include <string>
#include <vector>

namespace Engine {

/// Content that arrives after the game has started: a build may ship some resource folders in a package of their
/// own, fetched once the first frame is on screen (the browser's page does this with the sounds). Until a
/// package has arrived, its folders are pending: whoever loads from them waits instead of calling the missing
/// files an error. Nothing is pending unless a program says so, so the desktop sees every folder at once.
class ContentPackages {
public:
    static ContentPackages& Instance();

    /// Declares `package` as on its way, holding the resource folders `folders` ("Sounds"). A package that has
    /// already arrived stays arrived.
    void Expect(const std::string& package, std::vector<std::string> folders);
    /// The package's files are in place: its folders stop being pending and onArrived is raised with its name.
    /// Unknown or repeated arrivals are ignored (a second load of the page's package changes nothing).
    void Arrive(const std::string& package);

    /// True while the resource path ("Sounds/Musics/Home") or folder lies in a package that has not arrived.
    bool IsPending(const std::string& resourcePath) const;
    bool HasArrived(const std::string& package) const;

    /// Raised once per package, on arrival, with its name.
    Event<const std::string&> onArrived;

    /// Forgets every package (tests); listeners stay subscribed.
    void Clear();

private:
    struct Package {
        std::string name;
        std::vector<std::string> folders;
        bool arrived = false;
    };

    ContentPackages() = default;
    Package* Find(const std::string& name);
    const Package* Find(const std::string& name) const;

    std::vector<Package> _packages;
};

} // namespace Engine
