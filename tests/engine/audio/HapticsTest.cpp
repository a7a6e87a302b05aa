/*
 * Checks the haptics singleton against a recorder that stores impacts instead of shaking a device.
 * The fixture installs a new recorder before each test, because the tests share the singleton and
 * would otherwise inherit backend settings from one another. The tests send impacts through
 * Haptics and read strengths, frames and game times back through Recorder(); the last one drives a
 * recorder of its own to check how its history is bounded.
 */
#include "support/TestScene.h"

#include "engine/audio/Haptics.h"
#include "engine/audio/RecordingHapticsBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Engine;

namespace {

class HapticsTest : public ::testing::Test {
protected:
    void SetUp() override { Haptics::Instance().UseBackend(std::make_unique<RecordingHapticsBackend>()); }

    TestScene scene;
};

TEST_F(HapticsTest, ImpactsAreRecordedInOrderWithTheirFrame)
{
    Haptics& haptics = Haptics::Instance();
    ASSERT_TRUE(haptics.IsSupported());
    haptics.Impact(HapticStrength::Light);
    // Two frames pass between the first and second impact, so their recorded frames must be 0 and
    // 2.
    scene.StepFrames(2);
    haptics.Impact(HapticStrength::Heavy);
    haptics.Impact(HapticStrength::Medium);
    haptics.Impact(HapticStrength::Light);

    RecordingHapticsBackend* recorder = haptics.Recorder();
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->Strengths(), (std::vector<HapticStrength>{HapticStrength::Light, HapticStrength::Heavy,
                                                                  HapticStrength::Medium, HapticStrength::Light}));
    EXPECT_EQ(recorder->Impacts()[0].frame, 0u);
    EXPECT_EQ(recorder->Impacts()[1].frame, 2u);
    EXPECT_FLOAT_EQ(recorder->Impacts()[1].gameTime, Time::GameTime());

    // The reset empties the recorder but keeps the same object installed, so the pointer taken
    // above stays usable.
    Application::Instance().ResetEngine();
    EXPECT_TRUE(recorder->Impacts().empty());
    EXPECT_EQ(haptics.Recorder(), recorder);
}

TEST_F(HapticsTest, ADeviceWithoutHapticsFeelsNothing)
{
    Haptics& haptics = Haptics::Instance();
    haptics.UseBackend(std::make_unique<RecordingHapticsBackend>(false));
    EXPECT_FALSE(haptics.IsSupported());
    haptics.Impact(HapticStrength::Heavy);
    EXPECT_TRUE(haptics.Recorder()->Impacts().empty());

    haptics.UseBackend(nullptr); // back to the recorder, which has haptics
    EXPECT_TRUE(haptics.IsSupported());
    haptics.Impact(HapticStrength::Medium);
    EXPECT_EQ(haptics.Recorder()->Strengths(), std::vector<HapticStrength>{HapticStrength::Medium});
}

TEST_F(HapticsTest, ALongRunKeepsTheLatestImpactsAndCountsThemAll)
{
    RecordingHapticsBackend recorder(true, 4);
    const HapticStrength cycle[] = {HapticStrength::Light, HapticStrength::Medium, HapticStrength::Heavy};
    for (int i = 0; i < 1000; ++i)
        recorder.Impact(cycle[i % 3]);
    EXPECT_EQ(recorder.TotalImpacts(), 1000u);
    // The history may run past its limit of 4 before old entries go, but must stay under twice
    // that: 4 to 7 entries remain while the total still counts 1000.
    ASSERT_GE(recorder.Impacts().size(), 4u);
    EXPECT_LT(recorder.Impacts().size(), 8u);
    // The window ends with the latest impacts, in order: 996..999 are Light, Medium, Heavy, Light.
    const std::vector<HapticStrength> strengths = recorder.Strengths();
    EXPECT_EQ(std::vector<HapticStrength>(strengths.end() - 4, strengths.end()),
              (std::vector<HapticStrength>{HapticStrength::Light, HapticStrength::Medium, HapticStrength::Heavy,
                                           HapticStrength::Light}));
    recorder.Clear();
    EXPECT_EQ(recorder.TotalImpacts(), 0u);
    EXPECT_TRUE(recorder.Impacts().empty());
}

} // namespace
