/*
 * Checks the static device queries against the machine that runs the tests. Identifier, memory and
 * processor facts are only tested for plausibility, reachability is driven through its override,
 * and OpenUrl gets nothing but addresses it must refuse.
 */
#include "engine/base/Log.h"
#include "engine/platform/os/Device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace Engine;

TEST(Device, FactsAreStableAndPlausible)
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/device-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string id = Device::UniqueIdentifier(folder);
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(Device::UniqueIdentifier(folder), id);
    EXPECT_GT(Device::SystemMemoryMegabytes(), 0);
    EXPECT_GE(Device::ProcessorCount(), 1);
    EXPECT_GE(Device::ProcessorFrequencyMegahertz(), 0);
    EXPECT_FALSE(Device::OperatingSystem().empty());
    std::filesystem::remove_all(folder);
}

TEST(Device, ReachabilityCanBeForcedAndRestored)
{
    Device::ForceReachability(NetworkReachability::NotReachable);
    EXPECT_EQ(Device::Reachability(), NetworkReachability::NotReachable);
    Device::ForceReachability(NetworkReachability::ReachableViaCarrier);
    EXPECT_EQ(Device::Reachability(), NetworkReachability::ReachableViaCarrier);
    // The override outlives this test's scope, so it is cleared for whatever runs next.
    Device::ForceReachability(std::nullopt);
}

TEST(Device, OnlyWebAddressesAreOpened)
{
    LogCapture log;
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "; rm -rf /", "ftp://x"})
        EXPECT_FALSE(Device::OpenUrl(url)) << url;
    // One refusal line for each of the four addresses.
    EXPECT_EQ(log.Count("Refusing"), 4);
}
