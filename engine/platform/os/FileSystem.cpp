#include "engine/platform/os/FileSystem.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace Engine {
namespace {

#if defined(__EMSCRIPTEN__)
// The page's files live in memory: a change reaches the browser's storage when the page copies it there
// (page.js), which it does after every replaced or removed file.
EM_JS(void, runner_files_changed, (), {
    if (Module.runnerPersist)
        Module.runnerPersist();
});
#endif

// A file was replaced or removed: on disk that is durable already; in a page it is handed on to the browser.
bool Changed()
{
#if defined(__EMSCRIPTEN__)
    runner_files_changed();
#endif
    return true;
}

std::string Reason(int error) { return std::generic_category().message(error); }

void LogFailure(std::string_view what, const std::string& path, int error)
{
    Log::Error("FileSystem: " + std::string(what) + " '" + path + "': " + Reason(error));
}

bool WriteAll(int fd, std::string_view data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A rename is only durable once the folder that holds the name has been synced too.
bool SyncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        LogFailure("could not open folder", folder, errno);
        return false;
    }
    int result = ::fsync(fd);
    int error = errno;
    ::close(fd);
    // Some file systems cannot sync a folder at all; the rename is as durable as they allow.
    if (result != 0 && error != EINVAL && error != ENOTSUP) {
        LogFailure("could not sync folder", folder, error);
        return false;
    }
    return true;
}

std::string ParentFolder(const std::string& path)
{
    std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

} // namespace

bool FileSystem::ReadFile(const std::string& path, std::string& out)
{
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        LogFailure("could not open", path, errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        LogFailure("could not read", path, EISDIR);
        return false;
    }
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int error = errno;
            ::close(fd);
            out.clear();
            LogFailure("could not read", path, error);
            return false;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool FileSystem::WriteFileAtomic(const std::string& path, std::string_view data)
{
    const std::string temporary = path + ".tmp";
    // O_NOFOLLOW: a stray link under the temporary name must not redirect the write elsewhere.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        LogFailure("could not create", temporary, errno);
        return false;
    }
    // Plain write() on the descriptor: there is no stdio buffer to flush before the fsync.
    if (!WriteAll(fd, data) || ::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        LogFailure("could not write", temporary, error);
        return false;
    }
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        LogFailure("could not write", temporary, error);
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        Log::Error("FileSystem: could not rename '" + temporary + "' to '" + path + "': " + Reason(error));
        return false;
    }
    const bool synced = SyncFolder(ParentFolder(path));
    Changed();
    return synced;
}

bool FileSystem::Exists(const std::string& path)
{
    std::error_code ec;
    // symlink_status: a dangling link still occupies the name.
    std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        Log::Error("FileSystem: could not look at '" + path + "': " + ec.message());
        return false;
    }
    return std::filesystem::exists(status);
}

bool FileSystem::CreateDirectories(const std::string& path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) {
        Log::Error("FileSystem: could not create folder '" + path + "': " + ec.message());
        return false;
    }
    if (!std::filesystem::is_directory(path, ec)) {
        Log::Error("FileSystem: '" + path + "' exists but is not a folder");
        return false;
    }
    return true;
}

std::string FileSystem::RenameAside(const std::string& path)
{
    for (int n = 1; n < 1000000; ++n) {
        std::string candidate = path + ".damaged-" + std::to_string(n);
        // link() refuses an existing name atomically, so an earlier set-aside file is never replaced.
        if (::link(path.c_str(), candidate.c_str()) == 0) {
            if (::unlink(path.c_str()) != 0)
                LogFailure("could not remove the damaged name", path, errno);
            return candidate;
        }
        if (errno == EEXIST)
            continue;
        // No hard links here (a folder, or a file system without them): look first, then rename.
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(candidate, ec)))
            continue;
        if (::rename(path.c_str(), candidate.c_str()) == 0)
            return candidate;
        Log::Error("FileSystem: could not move '" + path + "' aside to '" + candidate + "': " + Reason(errno));
        return {};
    }
    Log::Error("FileSystem: could not move '" + path + "' aside: every name is taken");
    return {};
}

bool FileSystem::RemoveFile(const std::string& path)
{
    if (::unlink(path.c_str()) == 0)
        return Changed();
    if (errno == ENOENT)
        return true;
    LogFailure("could not remove", path, errno);
    return false;
}

std::string FileSystem::UserDataFolder(std::string_view appName)
{
    const std::string app(appName);
    // Relative values are invalid for these variables and are ignored, as the XDG rules ask.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
        return std::string(dataHome) + "/" + app;
    std::string home;
    if (const char* env = std::getenv("HOME"); env != nullptr && env[0] != '\0') {
        home = env;
    } else if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        home = entry->pw_dir;
    }
    if (home.empty()) {
        Log::Error("FileSystem: no user data folder: neither XDG_DATA_HOME nor HOME is set");
        return {};
    }
    return home + "/.local/share/" + app;
}

bool FileSystem::ListFolder(const std::string& path, std::vector<std::string>& files, std::vector<std::string>& folders)
{
    files.clear();
    folders.clear();
    std::error_code error;
    std::filesystem::directory_iterator it(path, error);
    if (error)
        return false;
    for (const auto& entry : it) {
        std::error_code typeError;
        if (entry.is_directory(typeError))
            folders.push_back(entry.path().filename().string());
        else if (entry.is_regular_file(typeError))
            files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    return true;
}

} // namespace Engine
