// Kills a process that keeps saving preferences at random moments, and checks that what is on disk is
// always one complete frame's state. Desktop only: it forks and execs the prefs_writer helper.

#include "engine/base/Log.h"
#include "engine/platform/os/PreferenceStore.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using Engine::LogCapture;
using Engine::PreferenceStore;

namespace {

namespace fs = std::filesystem;

const char* const WRITER = RUNNER_BINARY_DIR "/tests/prefs_writer";



/// The writer as a child process with its stdout on a pipe; killed and reaped on destruction.
class Writer {
public:
    explicit Writer(const std::string& folder)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        // Everything the child needs is prepared before fork: after it, only exec-safe calls.
        std::string program = WRITER;
        std::string argument = folder;
        char* argv[] = {program.data(), argument.data(), nullptr};
        _pid = ::fork();
        if (_pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        ::close(fds[1]);
        if (_pid < 0) {
            ::close(fds[0]);
            return;
        }
        _out = fds[0];
    }
    ~Writer()
    {
        Kill();
        if (_out >= 0)
            ::close(_out);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool Started() const { return _pid > 0 && _out >= 0; }

    /// Waits for the first line ("ready <count>"); empty if the child said nothing in time.
    std::string ReadFirstLine()
    {
        while (_buffer.find('\n') == std::string::npos) {
            pollfd p{_out, POLLIN, 0};
            // A guard against a hung child only; the writer normally answers within milliseconds.
            if (::poll(&p, 1, 10000) <= 0 || !ReadSome())
                return {};
        }
        const size_t end = _buffer.find('\n');
        std::string line = _buffer.substr(0, end);
        _buffer.erase(0, end + 1);
        return line;
    }

    /// SIGKILL and reap; returns the wait status.
    int Kill()
    {
        if (_pid <= 0)
            return _status;
        ::kill(_pid, SIGKILL);
        while (::waitpid(_pid, &_status, 0) < 0 && errno == EINTR) {
        }
        _pid = -1;
        return _status;
    }

    /// After Kill: the last complete number the writer printed, or `none` if it printed none.
    std::int64_t LastReported(std::int64_t none)
    {
        while (ReadSome()) {
        }
        std::int64_t last = none;
        size_t start = 0;
        for (size_t end; (end = _buffer.find('\n', start)) != std::string::npos; start = end + 1)
            last = std::stoll(_buffer.substr(start, end - start));
        return last;
    }

private:
    bool ReadSome()
    {
        char chunk[4096];
        for (;;) {
            ssize_t n = ::read(_out, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            _buffer.append(chunk, static_cast<size_t>(n));
            return true;
        }
    }

    pid_t _pid = -1;
    int _out = -1;
    int _status = 0;
    std::string _buffer;
};

// Mirrors what prefs_writer stores in iteration n; n == 0 is the store before any iteration.
testing::AssertionResult IsIteration(const PreferenceStore& store, std::int32_t n)
{
    if (n == 0) {
        if (store.Count() == 0)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "expected an empty store, found " << store.Count() << " entries";
    }
    const std::string filler(static_cast<size_t>(n % 7) * 300, static_cast<char>('a' + n % 26));
    const bool odd = n % 2 != 0;
    std::vector<std::string> wrong;
    if (store.GetInt("COUNT", -1) != n)
        wrong.push_back("COUNT");
    if (store.GetFloat("THIRD", -1.f) != static_cast<float>(n) / 3.0f)
        wrong.push_back("THIRD");
    if (store.GetString("TEXT") != "v" + std::to_string(n) + filler)
        wrong.push_back("TEXT");
    if (store.HasKey("ODD") != odd || (odd && store.GetInt("ODD", -1) != n))
        wrong.push_back("ODD");
    if (odd ? store.GetFloat("MIXED", -1.f) != static_cast<float>(n) + 0.25f : store.GetInt("MIXED", -1) != n)
        wrong.push_back("MIXED");
    if (store.Count() != (odd ? 5u : 4u))
        wrong.push_back("entry count " + std::to_string(store.Count()));
    if (wrong.empty())
        return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "not the state of iteration " << n << "; wrong:";
    for (const std::string& w : wrong)
        failure << ' ' << w;
    return failure;
}

} // namespace

TEST(PreferenceCrash, AKilledWriterLeavesOneCompleteIterationOnDisk)
{
    ASSERT_EQ(::access(WRITER, X_OK), 0) << WRITER << " is missing; it is built with the tests";
    constexpr int RUNS = 150;
    TempFolder folder{"prefs-crash"};
    ASSERT_FALSE(folder.Path().empty());
    std::mt19937 random(20240611u); // fixed, so a failing schedule of kills can be replayed
    std::uniform_int_distribution<int> delayMicroseconds(500, 30000);

    // Every run continues from what the previous one left, so the count on disk never goes back.
    std::int64_t onDisk = 0;
    int runsWithAFlush = 0;
    for (int run = 0; run < RUNS; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        Writer writer(folder.Path());
        ASSERT_TRUE(writer.Started());
        const std::string ready = writer.ReadFirstLine();
        ASSERT_EQ(ready, "ready " + std::to_string(onDisk)) << "the writer did not load the state left on disk";

        // A real process is racing us here, so this is a real wait, not a stand-in for a clock.
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        const int status = writer.Kill();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped on its own (status " << status << ")";
        const std::int64_t reported = writer.LastReported(onDisk);
        if (reported > onDisk)
            ++runsWithAFlush;

        LogCapture log;
        PreferenceStore store;
        ASSERT_TRUE(store.Open(folder.Path()));
        EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
        for (const auto& item : fs::directory_iterator(folder.Path()))
            ASSERT_EQ(item.path().filename().string().find(".damaged-"), std::string::npos)
                << "a damaged file was set aside: " << item.path();

        const std::int64_t found = store.GetInt("COUNT", 0);
        // Every flush that returned is on disk; at most the one in progress got further.
        ASSERT_GE(found, reported);
        ASSERT_LE(found, reported + 1);
        ASSERT_TRUE(IsIteration(store, static_cast<std::int32_t>(found)));
        onDisk = found;
    }
    // Guards against a test that passes because the writer never got to write (loose: disks differ).
    EXPECT_GE(runsWithAFlush, RUNS / 5);
}
