#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace Engine {

/// Reading of the animation content files (controllers and clips) until the shared resource loader takes over:
/// where a resource path lives on disk and how its JSON is read, with messages that name the file.
class AnimationFile {
public:
    /// The folder that resource paths are relative to when no other one is given.
    static std::string DefaultRoot();
    /// `root/path.json`; an empty root means DefaultRoot().
    static std::string FullPath(const std::string& root, const std::string& path);
    /// Reads and parses a whole file. On failure `error` says why, naming `fileNameForErrors`.
    [[nodiscard]] static bool ReadJson(const std::string& fullPath, const std::string& fileNameForErrors, nlohmann::json& out,
                                       std::string& error);
};

} // namespace Engine
