/*
 * Checks the animation events handled by AnimationPlayer: each plays a sound, and some also call a
 * method on an animal's power. Two tests fire the events from a fixture clip through an Animator,
 * once on the runner and once on an object without animals; a third calls the event methods
 * directly, often enough to see the range of their random pitches. Sounds are read from the
 * recording backend and calls on the animals from their journals. The last test is about order
 * within a frame: the pose callback has to come after the rig has caught up with the character.
 */
#include "RunnerFixture.h"

#include "game/player/AnimationPlayer.h"
#include "game/player/AnimatorTransformOverride.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/PositionConstraint.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Quorvel;
using RunnerTesting::RunnerTest;

namespace {

class AnimationPlayerTest : public RunnerTest {
protected:
    // Swaps in the controller with the event clip and clears the recorded sounds before stepping,
    // so that what is recorded afterwards comes from this clip's events.
    void PlayEventClip(Engine::Animator& animator)
    {
        animator.SetController(Engine::AnimatorController::Load("Animations/Events", FIXTURES));
        Audio().Clear();
        scene.StepSeconds(1.1, FRAME);
    }
    std::vector<std::string> Journal(PowerType kind) { return PowerOf(kind).journal; }
};

TEST_F(AnimationPlayerTest, ClipEventsPlayTheirSoundsAndPulseTheAnimals)
{
    Load();
    PlayEventClip(*Runner()._Animator());

    const auto& sounds = Audio().Sounds();
    struct Expected {
        const char* clip;
        float volume;
    };
    // Listed in the order in which the clip fires its events, since the loop below compares entry
    // by entry.
    const Expected expected[] = {{"Footstep", 0.5f}, {"Swim", 1.0f},        {"Whoosh", 1.0f},
                                 {"Landing", 1.0f},  {"Landing", 1.0f},     {"BigFootstep", 0.5f},
                                 {"BigFootstep", 0.5f}, {"Wolf", 1.0f}};
    // Stops the test on a different count, so the loop can't read past the end of expected.
    ASSERT_EQ(sounds.size(), std::size(expected));
    for (size_t i = 0; i < sounds.size(); ++i) {
        SCOPED_TRACE(i);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test: "Swim" accepts "Swim1" as well as "Swim3".
        EXPECT_EQ(sounds[i].clip.rfind(expected[i].clip, 0), 0u) << sounds[i].clip;
        EXPECT_FLOAT_EQ(sounds[i].params.volume, expected[i].volume);
    }
    // Kangaroo and bear (here its gold kind) get both pulses, the rhino its stomp; the others nothing.
    EXPECT_EQ(Journal(PowerType::Kangaroo), (std::vector<std::string>{"Accelerate", "SlowDown"}));
    EXPECT_EQ(Journal(PowerType::BearGold), (std::vector<std::string>{"Accelerate", "SlowDown"}));
    EXPECT_EQ(Journal(PowerType::Rhino), (std::vector<std::string>{"RhinoStomp"}));
    EXPECT_TRUE(Journal(PowerType::Eagle).empty());
}

TEST_F(AnimationPlayerTest, WithoutTheAnimalsTheEventsStillSound)
{
    Load();
    Engine::GameObject& bare = *scene.Create("Bare");
    auto& animator = *bare.AddComponent<Engine::Animator>();
    bare.AddComponent<AnimationPlayer>();
    PlayEventClip(animator);
    // The same eight sounds as on the runner, so a missing animal must not cut an event short.
    EXPECT_EQ(Audio().Sounds().size(), 8u);
    EXPECT_FALSE(log.Contains("has no method"));
}

TEST_F(AnimationPlayerTest, PitchesAreDrawnFromEachEventsRange)
{
    Load();
    AnimationPlayer& events = *Runner().GetComponent<AnimationPlayer>();
    struct Case {
        // A member pointer lets one loop call every event method directly, without an animator or
        // a clip.
        void (AnimationPlayer::*event)();
        const char* clip;
        float volume;
        float low;
        float high;
    };
    const Case cases[] = {
        {&AnimationPlayer::FootStep, "Footstep", 0.5f, 0.3f, 1.2f},
        {&AnimationPlayer::Swim, "Swim", 1.0f, 0.3f, 1.2f},
        {&AnimationPlayer::Jump, "Whoosh", 1.0f, 0.8f, 1.2f},
        {&AnimationPlayer::AnimKangarooAccelerate, "Landing", 1.0f, 0.8f, 1.2f},
        {&AnimationPlayer::JumpRam, "Landing", 1.0f, 0.8f, 1.2f},
        {&AnimationPlayer::AnimBearSlowDown, "BigFootstep", 0.5f, 0.3f, 1.2f},
        {&AnimationPlayer::BigFootStepSound, "BigFootstep", 0.5f, 0.3f, 1.2f},
        {&AnimationPlayer::AnimWolfJump, "Wolf", 1.0f, 0.8f, 1.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        Audio().Clear();
        std::set<std::string> clips;
        // Both start values lie outside every range in the table, so the first sound replaces
        // them.
        float lowest = 10.0f;
        float highest = 0.0f;
        // If the draws are spread evenly, the chance that 200 of them all miss the lowest tenth of
        // the range is 0.9 to the power of 200, less than one in a billion. The checks on the
        // outer tenths can therefore be strict.
        for (int i = 0; i < 200; ++i) {
            (events.*c.event)();
            scene.Step(1.0 / 25.0); // past the repeat guard of the effect
        }
        ASSERT_EQ(Audio().Sounds().size(), 200u);
        for (const auto& sound : Audio().Sounds()) {
            clips.insert(sound.clip);
            EXPECT_FLOAT_EQ(sound.params.volume, c.volume);
            lowest = std::min(lowest, sound.params.pitch);
            highest = std::max(highest, sound.params.pitch);
        }
        EXPECT_GE(lowest, c.low);
        EXPECT_LE(highest, c.high);
        // The whole range is used, not a corner of it.
        const float span = c.high - c.low;
        // For 0.3 to 1.2 the span is 0.9, so the lowest pitch must be below 0.39 and the highest
        // above 1.11.
        EXPECT_LT(lowest, c.low + span * 0.1f);
        EXPECT_GT(highest, c.high - span * 0.1f);
        // Swimming picks among three clips, and all of them have to turn up; the other events have
        // a single clip.
        if (std::string(c.clip) == "Swim")
            EXPECT_EQ(clips, (std::set<std::string>{"Swim1", "Swim2", "Swim3"}));
        else
            EXPECT_EQ(clips, std::set<std::string>{c.clip});
    }
}

TEST_F(AnimationPlayerTest, AfterAnimationCallbackComesAfterTheRigHasFollowed)
{
    Load();
    Play();
    AnimatorTransformOverride& pose = *Runner().AnimTransformOverride();
    // Declared before the connection and so destroyed after it, because the callback writes into
    // this list.
    std::vector<float> rigBehind;
    Engine::Connection late = pose.LateUpdateCallback.Subscribe([&] {
        // By now the run of this frame has moved the character and the constraint has placed the rig.
        rigBehind.push_back(Runner().GetTransform().Position().z - Rig().GetTransform().Position().z);
    });
    scene.StepFrames(5, FRAME);
    // Exactly one call for each frame stepped.
    ASSERT_EQ(rigBehind.size(), 5u);
    for (float gap : rigBehind)
        EXPECT_NEAR(gap, 0.0f, 1e-5f);
}

} // namespace
