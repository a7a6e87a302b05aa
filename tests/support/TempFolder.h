/*
 * Ties a scratch directory's life to an object: the constructor creates it and keeps its path,
 * which File() builds on and the destructor deletes.
 */
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "runner-test")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        // mkdtemp overwrites the six X's in place, so it needs a writable, null-terminated copy.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) != nullptr)
            _path = buffer.data();
    }
    ~TempFolder()
    {
        // With an error_code, remove_all reports filesystem errors there instead of throwing out
        // of the destructor.
        std::error_code ec;
        if (!_path.empty())
            std::filesystem::remove_all(_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return _path; }
    std::string File(const std::string& name) const { return _path + "/" + name; }

private:
    // Stays empty when mkdtemp fails, and the destructor then removes nothing.
    std::string _path;
};
