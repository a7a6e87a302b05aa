#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// The engine's only door to the operating system's files: reading, crash-safe replacing, and where
/// user data lives. Every failure is logged with the path and the system's reason.
class FileSystem {
public:
    /// Reads the whole file into `out`. False (and `out` left empty) when it cannot be read.
    [[nodiscard]] static bool ReadFile(const std::string& path, std::string& out);
    /// Replaces `path` so that a crash at any moment leaves either the old or the new content:
    /// writes `path.tmp`, syncs it, renames it over `path`, then syncs the folder.
    static bool WriteFileAtomic(const std::string& path, std::string_view data);
    /// True when something (file or folder) exists at `path`.
    static bool Exists(const std::string& path);
    /// Creates the folder and its missing parents; true when the folder exists afterwards.
    static bool CreateDirectories(const std::string& path);
    /// Moves `path` to `path.damaged-<n>` with the first n that is free, so an earlier one is never
    /// overwritten. Returns the new path, or an empty string when the move failed.
    static std::string RenameAside(const std::string& path);
    /// Removes a file; true when it is gone afterwards (also when it was never there).
    static bool RemoveFile(const std::string& path);
    /// Names of the regular files and of the sub-folders directly in `path`, each sorted. False (lists empty, no
    /// error line) when the folder is missing or cannot be read.
    [[nodiscard]] static bool ListFolder(const std::string& path, std::vector<std::string>& files, std::vector<std::string>& folders);
    /// The folder for this application's user data: `$XDG_DATA_HOME/<app>`, else
    /// `$HOME/.local/share/<app>`. Empty when neither can be found. The folder is not created.
    static std::string UserDataFolder(std::string_view appName);
};

} // namespace Engine
