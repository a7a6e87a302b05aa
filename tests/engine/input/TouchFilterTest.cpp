#include "engine/input/TouchFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

using Phase = TouchFilter::Phase;

struct Step {
    long finger;
    Phase phase;
    float x;
};

struct TouchCase {
    const char* label;
    std::vector<Step> steps;
    std::string expected; // the pointer events that come out: D(own), M(ove), U(p), C(ancel) with their x
};

std::string Filtered(const std::vector<Step>& steps)
{
    TouchFilter filter;
    std::string out;
    for (const Step& step : steps)
        if (const auto event = filter.Touch(step.finger, step.phase, Vector2(step.x, 500.0f))) {
            EXPECT_EQ(event->pointerId, 0);
            const char* names = "DMUC";
            out += names[static_cast<int>(event->phase)] + std::to_string(static_cast<int>(event->position.x)) + " ";
        }
    return out;
}

// The steering finger is the first one down, until it lifts: a second finger never moves the pointer to where it
// touches (the runner would jump across the track), and no finger takes over a press it did not start.
const TouchCase CASES[] = {
    {"one finger drags", {{1, Phase::Start, 100}, {1, Phase::Move, 140}, {1, Phase::Move, 180}, {1, Phase::End, 180}},
     "D100 M140 M180 U180 "},
    {"a second finger down and up changes nothing",
     {{1, Phase::Start, 100}, {2, Phase::Start, 900}, {2, Phase::Move, 950}, {1, Phase::Move, 120}, {2, Phase::End, 950},
      {1, Phase::End, 120}},
     "D100 M120 U120 "},
    {"the other finger left down after the first lifts does not take over",
     {{1, Phase::Start, 100}, {2, Phase::Start, 900}, {1, Phase::End, 100}, {2, Phase::Move, 920}, {2, Phase::End, 920},
      {3, Phase::Start, 300}},
     "D100 U100 D300 "},
    {"a cancelled touch ends the press", {{7, Phase::Start, 50}, {7, Phase::Cancel, 60}, {7, Phase::Move, 70}},
     "D50 C60 "},
    {"moves to the same spot are dropped", {{1, Phase::Start, 10}, {1, Phase::Move, 10}, {1, Phase::Move, 11}},
     "D10 M11 "},
    {"a start again of the steering finger continues its press", {{4, Phase::Start, 10}, {4, Phase::Start, 30}},
     "D10 M30 "},
};

} // namespace

TEST(TouchFilter, OnlyTheFirstFingerSteers)
{
    for (const TouchCase& c : CASES)
        EXPECT_EQ(Filtered(c.steps), c.expected) << c.label;
}

TEST(TouchFilter, CancelAllEndsOnlyAPressInProgress)
{
    TouchFilter filter;
    EXPECT_FALSE(filter.CancelAll());
    (void)filter.Touch(3, Phase::Start, Vector2(40.0f, 50.0f));
    const auto cancel = filter.CancelAll();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->phase, PointerPhase::Cancel);
    EXPECT_EQ(cancel->position, Vector2(40.0f, 50.0f));
    EXPECT_FALSE(filter.IsDown());
    EXPECT_FALSE(filter.Touch(3, Phase::End, Vector2(40.0f, 50.0f))); // its late end is ignored
}
