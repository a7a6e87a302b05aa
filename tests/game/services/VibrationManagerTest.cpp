/*
 * Drives VibrationManager through a full framework and compares what the haptics recorder felt
 * with the exact strengths expected, in order. Build creates the framework and keeps its manager,
 * the calls go to the vibration manager, and Felt reads back the recorded list. Time moves only
 * through scene.Step, so calls without a step between them fall at the same moment and the repeat
 * guard can be tested exactly.
 */
#include "game/services/FrameworkFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quorvel::GameUtils;
using Engine::HapticStrength;
using ServicesTesting::BuildFramework;
using ServicesTesting::ServicesTest;

namespace {

class VibrationManagerTest : public ServicesTest {
protected:
    // The default argument is evaluated on each call, so a test that passes no config gets a fresh
    // one and shares no settings with an earlier Build.
    VibrationManager& Build(std::shared_ptr<QVConfig> config = std::make_shared<QVConfig>())
    {
        _manager = BuildFramework(std::move(config));
        EXPECT_NE(_manager, nullptr);
        return *_manager->vibrationManager;
    }
    std::vector<HapticStrength> Felt() { return HapticsRecorder().Strengths(); }

    // Null until Build runs, and replaced by each later Build.
    QVManager* _manager = nullptr;
};

TEST_F(VibrationManagerTest, EachStrengthAndKeyHasItsOwnGuard)
{
    VibrationManager& vibration = Build();
    vibration.LightImpact(0.03f, "");
    vibration.MediumImpact(0.03f, ""); // another name: plays
    vibration.LightImpact(0.03f, "");  // guarded
    vibration.LightImpact(0.03f, "b"); // another key: plays
    EXPECT_EQ(Felt(), (std::vector<HapticStrength>{HapticStrength::Light, HapticStrength::Medium,
                                                   HapticStrength::Light}));
    scene.Step(0.02);
    vibration.LightImpact(0.03f, "");
    EXPECT_EQ(Felt().size(), 3u);
    scene.Step(0.02);
    // 0.04 s after the light impact that played, beyond the 0.03 s guard, but only 0.02 s after
    // the dropped one. It plays only if a dropped request leaves the guard's start time alone.
    vibration.LightImpact(0.03f, "");
    vibration.HeavyImpact(0.03f, "");
    EXPECT_EQ(Felt(), (std::vector<HapticStrength>{HapticStrength::Light, HapticStrength::Medium,
                                                   HapticStrength::Light, HapticStrength::Light,
                                                   HapticStrength::Heavy}));
}

TEST_F(VibrationManagerTest, SmartImpactPicksTheStrengthByThresholds)
{
    struct Case {
        float impact;
        HapticStrength strength;
    };
    // Values on both sides of each switch: light gives way to medium between 0.33 and 0.34, medium
    // to heavy between 0.66 and 0.67.
    const Case cases[] = {{0.0f, HapticStrength::Light},   {0.33f, HapticStrength::Light},
                          {0.34f, HapticStrength::Medium}, {0.66f, HapticStrength::Medium},
                          {0.67f, HapticStrength::Heavy},  {1.0f, HapticStrength::Heavy}};
    VibrationManager& vibration = Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.impact);
        HapticsRecorder().Clear();
        // A zero interval keeps the guard out of the way: each strength comes twice in a row with
        // the same key and no time passes between cases.
        vibration.SmartImpact(c.impact, 0.0f, "");
        EXPECT_EQ(Felt(), std::vector<HapticStrength>{c.strength});
    }
}

TEST_F(VibrationManagerTest, NothingIsFeltWhenVibrationIsOff)
{
    VibrationManager& vibration = Build();
    _manager->dataManager->ToggleVibration();
    vibration.HeavyImpact(0.03f, "");
    EXPECT_TRUE(Felt().empty());
    // Turning it back on right away plays: the dropped request did not set the guard.
    _manager->dataManager->ToggleVibration();
    vibration.HeavyImpact(0.03f, "");
    EXPECT_EQ(Felt(), std::vector<HapticStrength>{HapticStrength::Heavy});

    // The second half starts from a new engine to cover vibration switched off by the config
    // instead of by the toggle. The empty list expected at the end also needs the heavy impact
    // above to be gone from the recorder.
    Engine::Application::Instance().ResetEngine();
    auto config = std::make_shared<QVConfig>();
    config->Vibration = false;
    Build(config).MediumImpact(0.03f, "");
    EXPECT_TRUE(Felt().empty());
}

} // namespace
