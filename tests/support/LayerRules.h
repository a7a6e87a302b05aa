#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

/// The engine's layers and the arrows allowed between them, checked against the `#include "engine/..."` and
/// `#include "game/..."` lines of the sources. docs/engine-layers.md explains the table; change both together.
class LayerRules {
public:
    /// One source file: its path from the repository root and the text of its include lines.
    struct Source {
        std::string path;
        std::vector<std::string> includes;       // quoted includes, e.g. "engine/scene/Object.h"
        std::vector<std::string> systemIncludes; // angle includes, e.g. "GLFW/glfw3.h"
    };

    /// Reads every file under engine/ and game/ of the checkout at `root`.
    static std::vector<Source> Read(const std::string& root);

    /// One line per wrong arrow: `file: includes X (layer A may not include layer B)`, and one per module cycle.
    static std::vector<std::string> Check(const std::vector<Source>& sources);

    /// The module a path belongs to ("scene", "platform/os", "game"), empty for a path outside every module.
    static std::string ModuleOf(const std::string& path);
    /// The layer of a module, empty for a module the table does not know.
    static std::string LayerOf(const std::string& module);
};
