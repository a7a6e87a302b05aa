#pragma once

#include <optional>
#include <string>

namespace Engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrier, ReachableViaLocalArea };

/// Facts about the device and its connection, as the framework reports them to its statistics server.
class Device {
public:
    /// A stable identifier of this installation (derived from the machine's id, or made once and kept in `dataFolder`).
    static std::string UniqueIdentifier(const std::string& dataFolder);
    static std::string Model();
    static std::string OperatingSystem();
    static int SystemMemoryMegabytes();
    static std::string ProcessorType();
    static int ProcessorCount();
    /// Nominal processor frequency; 0 when the system does not say.
    static int ProcessorFrequencyMegahertz();

    /// Asks the system at most once a second (the answer costs tens of microseconds, the home screen asks every
    /// frame); RefreshReachability makes the next call ask again.
    static NetworkReachability Reachability();
    /// Forgets the last answer (the application calls it on resume, when the connection may have changed).
    static void RefreshReachability();
    /// How long an answer is kept, in seconds.
    static constexpr double REACHABILITY_SECONDS = 1.0;
    /// Tests (and the "--offline" option) can pretend the connection is up or down; nullopt goes back to reality.
    static void ForceReachability(std::optional<NetworkReachability> reachability);

    /// Opens a web address in the system browser. Only http and https addresses are opened, and never through a
    /// shell, so an address from settings cannot run anything. False when refused or when no browser could start.
    static bool OpenUrl(const std::string& url);
};

} // namespace Engine
