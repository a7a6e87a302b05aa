/*
 * Reports facts about the machine and its connection, and opens web addresses. The build picks one
 * of two sets of bodies: in a page the answers come from JavaScript through BrowserFact, elsewhere
 * from Linux system files and POSIX calls. Missing facts turn into a fallback such as 0, 1 or a
 * plain name, not an error. A forced reachability overrides the real check in both builds, and
 * outside the browser the real answer is also cached for a short time.
 */
#include "engine/platform/os/Device.h"

#include "engine/base/Log.h"
#include "engine/platform/os/FileSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so that the started program inherits this process's environment. POSIX
// leaves the declaration to the program.
extern char** environ;
#endif

namespace Engine {
namespace {

// While set, it is returned before the cache or the system is looked at; empty means the real
// check applies.
std::optional<NetworkReachability> g_forced;
#if !defined(__EMSCRIPTEN__)
// The system's network interfaces are costly to list: the answer is kept for a while.
std::optional<NetworkReachability> g_lastAnswer;
// Means something only while `g_lastAnswer` holds a value. The steady clock keeps the interval
// right when the wall clock is changed.
std::chrono::steady_clock::time_point g_lastAsked;
#endif

// Cuts only the end; leading spaces stay.
std::string Trim(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// A file that is missing or unreadable gives an empty string, which the callers take as "not
// known".
std::string ReadFirstLine(const char* path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return Trim(line);
}

// Zero padding fixes the length at 16 digits: 255 becomes "00000000000000ff". Two of these make
// the 32 characters that UniqueIdentifier expects of a stored id.
std::string Hex64(uint64_t value)
{
    std::ostringstream out;
    out << std::hex;
    out.width(16);
    out.fill('0');
    out << value;
    return out.str();
}

} // namespace

// Tries the machine's id first, then the id kept in the data folder, and makes a new one last.
// With neither a machine id nor a folder, nothing can be kept and each call makes a different one.
std::string Device::UniqueIdentifier(const std::string& dataFolder)
{
    const std::string machine = ReadFirstLine("/etc/machine-id");
    if (!machine.empty()) {
        // Not the raw machine id: this one identifies the game's installation and nothing else.
        const uint64_t a = std::hash<std::string>{}("runner:" + machine);
        const uint64_t b = std::hash<std::string>{}(machine + ":runner");
        return Hex64(a) + Hex64(b);
    }
    // A stored id counts only if it has exactly 32 characters after trimming, so an empty or
    // cut-off file is replaced by a new id.
    const std::string path = dataFolder + "/device-id";
    std::string stored;
    // The first run has no file yet: that is not a failure to log.
    if (!dataFolder.empty() && FileSystem::Exists(path) && FileSystem::ReadFile(path, stored) && Trim(stored).size() == 32)
        return Trim(stored);
    std::random_device device;
    // One draw gives 32 bits, so two are joined for each 64-bit half.
    const std::string made = Hex64((uint64_t(device()) << 32) | device()) + Hex64((uint64_t(device()) << 32) | device());
    if (!dataFolder.empty()) {
        FileSystem::CreateDirectories(dataFolder);
        FileSystem::WriteFileAtomic(path, made + "\n");
    }
    return made;
}

#if defined(__EMSCRIPTEN__)
namespace {
// In a page the device is what the browser tells: its user agent, the memory and processors it admits to.
EM_JS(char*, runner_browser_fact, (int which), {
    var n = typeof navigator !== 'undefined' ? navigator : {};
    var text = "";
    if (which === 0) {
        // Takes the text inside the first pair of parentheses: "X (Linux x86_64) Y" gives "Linux
        // x86_64". With no pair, or nothing between them, the answer is 'Browser'.
        var ua = n.userAgent || "";
        var open = ua.indexOf(String.fromCharCode(40));
        var close = open < 0 ? -1 : ua.indexOf(String.fromCharCode(41), open);
        text = close > open + 1 ? ua.substring(open + 1, close) : 'Browser';
    } else if (which === 1) {
        text = (n.userAgentData && n.userAgentData.platform) || n.platform || 'Web';
    } else if (which === 2) {
        // The browser states memory in gigabytes, possibly a fraction: 0.5 becomes 512. Browsers
        // that do not tell give 0.
        text = String(n.deviceMemory ? Math.round(n.deviceMemory * 1024) : 0);
    } else if (which === 3) {
        text = String(n.hardwareConcurrency || 1);
    } else if (which === 4) {
        // Only an explicit false counts as offline, so a browser without this property is taken to
        // be online.
        text = n.onLine === false ? '0' : '1';
    }
    return stringToNewUTF8(text);
});

// The script side allocates the text on the heap, so it is copied and then freed here.
std::string BrowserFact(int which)
{
    char* text = runner_browser_fact(which);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

EM_JS(int, runner_open_url, (const char* url), {
    // noopener: the opened page gets no handle back to the game's.
    var opened = window.open(UTF8ToString(url), '_blank', 'noopener');
    return opened === null ? 0 : 1;
});

} // namespace

std::string Device::Model() { return BrowserFact(0); }

std::string Device::OperatingSystem() { return "Web " + BrowserFact(1); }

int Device::SystemMemoryMegabytes() { return std::atoi(BrowserFact(2).c_str()); }

std::string Device::ProcessorType() { return "wasm32"; }

int Device::ProcessorCount() { return std::max(1, std::atoi(BrowserFact(3).c_str())); }

int Device::ProcessorFrequencyMegahertz() { return 0; }

NetworkReachability Device::Reachability()
{
    if (g_forced)
        return *g_forced;
    // The page learns only whether it is online, not over what kind of link, so online is reported
    // as a local area connection.
    return BrowserFact(4) == "1" ? NetworkReachability::ReachableViaLocalArea : NetworkReachability::NotReachable;
}

// The browser's answer is read fresh every time: nothing is kept to drop.
void Device::RefreshReachability() {}

void Device::ForceReachability(std::optional<NetworkReachability> reachability) { g_forced = reachability; }

bool Device::OpenUrl(const std::string& url)
{
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Log::Error("Refusing to open a non-web address: " + url);
        return false;
    }
    // A browser may block a window that no tap opened: that is a refusal like a missing browser's.
    if (!runner_open_url(url.c_str())) {
        Log::Warning("The browser did not open " + url);
        return false;
    }
    return true;
}

#else
// A vendor without a product name is not used alone; the answer is then "Desktop".
std::string Device::Model()
{
    const std::string vendor = ReadFirstLine("/sys/devices/virtual/dmi/id/sys_vendor");
    const std::string product = ReadFirstLine("/sys/devices/virtual/dmi/id/product_name");
    if (!product.empty())
        return vendor.empty() ? product : vendor + " " + product;
    return "Desktop";
}

std::string Device::OperatingSystem()
{
    utsname name{};
    if (uname(&name) != 0)
        return "Linux";
    return std::string(name.sysname) + " " + name.release;
}

int Device::SystemMemoryMegabytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Widened before multiplying, since the byte count can exceed a 32-bit long. 4194304 pages of
    // 4096 bytes give 16384.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

// The first "model name" line decides, as the file repeats it for each processor. Where there is
// none, the machine name from uname is used, such as "aarch64".
std::string Device::ProcessorType()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) {
            const size_t colon = line.find(':');
            if (colon != std::string::npos)
                return Trim(line.substr(colon + 2));
        }
    utsname name{};
    return uname(&name) == 0 ? std::string(name.machine) : "unknown";
}

int Device::ProcessorCount()
{
    const unsigned count = std::thread::hardware_concurrency();
    // The standard library returns 0 when it cannot tell; callers get at least 1.
    return count == 0 ? 1 : static_cast<int>(count);
}

// Prefers the highest frequency, given in kHz: 3600000 becomes 3600. The fallback reads the first
// "cpu MHz" line and drops the fraction, so 3599.998 becomes 3599.
int Device::ProcessorFrequencyMegahertz()
{
    const std::string maxKhz = ReadFirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    if (!maxKhz.empty())
        return static_cast<int>(std::strtol(maxKhz.c_str(), nullptr, 10) / 1000);
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("cpu MHz", 0) == 0) {
            const size_t colon = line.find(':');
            if (colon != std::string::npos)
                return static_cast<int>(std::strtod(line.c_str() + colon + 1, nullptr));
        }
    return 0;
}

NetworkReachability Device::Reachability()
{
    if (g_forced)
        return *g_forced;
    const auto now = std::chrono::steady_clock::now();
    // An answer from second 10.0 is still used at 10.5; at 11.0 the interfaces are listed again.
    if (g_lastAnswer && now - g_lastAsked < std::chrono::duration<double>(REACHABILITY_SECONDS))
        return *g_lastAnswer;
    NetworkReachability answer = NetworkReachability::NotReachable;
    ifaddrs* list = nullptr;
    // If the listing fails, the answer stays NotReachable and is kept like any other. One
    // interface that is up, running, not loopback and has an address is enough; this does not
    // prove that the internet can be reached.
    if (getifaddrs(&list) == 0) {
        for (ifaddrs* it = list; it; it = it->ifa_next)
            if (it->ifa_addr && (it->ifa_flags & IFF_UP) && (it->ifa_flags & IFF_RUNNING) &&
                !(it->ifa_flags & IFF_LOOPBACK))
                answer = NetworkReachability::ReachableViaLocalArea;
        freeifaddrs(list);
    }
    g_lastAnswer = answer;
    g_lastAsked = now;
    return answer;
}

// Drops only the kept answer; a forced one stays in place.
void Device::RefreshReachability() { g_lastAnswer.reset(); }

void Device::ForceReachability(std::optional<NetworkReachability> reachability) { g_forced = reachability; }

bool Device::OpenUrl(const std::string& url)
{
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Log::Error("Refusing to open a non-web address: " + url);
        return false;
    }
    // The address is one argument of xdg-open, never a shell command line.
    std::string program = "xdg-open";
    // A copy, because argv needs writable character pointers and `url` is const.
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // Returns an error number and does not set errno. Success means that the process was started,
    // not that a page was shown.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("No browser could be started for " + url);
        return false;
    }
    // Reap it in the background so no zombie is left behind.
    std::thread([pid] {
        // Waiting blocks until the child ends, hence the separate thread. It holds its own copy of
        // the pid, as OpenUrl has usually returned by then.
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

#endif

} // namespace Engine
