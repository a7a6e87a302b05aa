#include "game/autoplay/PowerTraits.h"

#include "game/powers/DragonPower.h"
#include "game/powers/GlidePower.h"
#include "game/powers/Power.h"
#include "game/powers/RamPower.h"
#include "game/powers/SharkPower.h"
#include "game/powers/SquidPower.h"

#include <algorithm>

namespace Quorvel {

namespace {

constexpr float BEAR_STOP = 0.35f; // the bear stands still this long in each stride
constexpr float BEAR_STRIDE = 0.9f;
constexpr float RHINO_TOP_SPEED = 21.0f; // by the end of its charge
constexpr int RAM_HOPS = 4;
constexpr float RAM_ACCELERATION = 1.0f;
// The ram is done after its last hop, before its time is up.
constexpr float RAM_SECONDS = RAM_HOPS * RamPower::HOP_PAUSE + RamPower::HOP_TIME_STEP * RAM_HOPS * (RAM_HOPS + 1) / 2;
constexpr float AIR_HEIGHT = 0.6f; // the ground test stops above 0.5; a little margin
constexpr float AIR_DOUBT = 0.05f; // seconds either way a hop may run early or late
// The flyers, as their components and the runners' tuning have them.
constexpr float SINK_SPEED = 0.8f;  // the character's sinking while it flies
constexpr float GLIDE_SECONDS = GlidePower::LEAP_TIME + GlidePower::LEAP_UP / SINK_SPEED; // leap and glide down
constexpr float DRAGON_SECONDS = 4.0f;
constexpr float DRAGON_DESCENT = 5.0f; // units per second
constexpr float OBSTACLE_TOP = 2.2f;   // the tallest standing obstacle, 2 high, and a margin
constexpr float GROUND_TEST = 0.5f;    // the character looks for ground only this low
constexpr float FLIGHT_DOUBT = 0.1f;   // seconds either way: the contact and the frames

/// The height along a jump tween of `up` with an arc `arc` above the straight path, at time fraction u.
float LeapHeight(float up, float arc, float u)
{
    const float s = 1.0f - (1.0f - u) * (1.0f - u);
    return up * (1.0f - (1.0f - s) * (1.0f - s)) + arc * 4.0f * s * (1.0f - s);
}
// The kangaroo sprints between its push-off and its landing and brakes to a crawl on the ground: about four
// fifths of its sprint on the whole, and a tenth of a second either way.
constexpr float KANGAROO_MEAN = 0.8f;
constexpr float KANGAROO_DOUBT = 0.1f;
// The water animals as tuned on the runners: speed factor and duration.
constexpr float SHARK_FACTOR = 1.4f, SHARK_TIME = 5.0f;
constexpr float SHARK_GOLD_FACTOR = 1.6f, SHARK_GOLD_TIME = 6.0f;
constexpr float SQUID_FACTOR = 1.3f, SQUID_TIME = 5.0f;
constexpr float PENGUIN_FACTOR = 1.2f, PENGUIN_TIME = 5.0f;
constexpr float LEAP = SharkPower::LEAP_TIME;
static_assert(SquidPower::LEAP_TIME == LEAP && SquidPower::LEAP_LENGTH == SharkPower::LEAP_LENGTH,
              "the shark and the squid leap alike");
constexpr float LEAP_SPEED = SharkPower::LEAP_LENGTH / LEAP; // on average over a leap
constexpr float LEAP_DOUBT = 0.1f;
// A monkey's flight over a chain of ropes, as the bot counts on it: how long it lasts and its mean pace.
constexpr float MONKEY_SECONDS = 4.5f;
constexpr float MONKEY_SPEED = 9.0f;

} // namespace

PowerTraits PowerTraits::Of(PowerType kind)
{
    switch (kind) {
    case PowerType::Taurus:
        return {4.0f, 1.5f, true, false, false, 0.0f};
    case PowerType::TaurusGold:
        return {5.0f, 1.5f, true, false, false, 0.0f};
    case PowerType::Rhino:
        return {3.0f, 2.0f, true, true, false, 0.0f};
    case PowerType::Bear:
        return {5.0f, 3.0f, true, false, false, BEAR_STOP};
    case PowerType::BearGold:
        return {6.0f, 3.0f, true, false, false, BEAR_STOP};
    case PowerType::Ram:
        return {std::min(6.0f, RAM_SECONDS), 1.0f, true, true, true, 0.0f};
    // The glides end at the landing when their time outlasts it.
    case PowerType::Eagle:
        return {std::min(4.0f, GLIDE_SECONDS), 1.0f, false, false, false, 0.0f, true};
    case PowerType::EagleGold:
        return {std::min(5.0f, GLIDE_SECONDS), 1.0f, false, false, false, 0.0f, true};
    case PowerType::Beetle:
        return {std::min(4.0f, GLIDE_SECONDS), 1.0f, true, false, false, 0.0f, true};
    case PowerType::BeetleGold:
        return {std::min(5.0f, GLIDE_SECONDS), 1.0f, true, false, false, 0.0f, true};
    case PowerType::Dragon:
        return {DRAGON_SECONDS, 1.0f, false, false, false, 0.0f, true};
    case PowerType::Bats:
        return {3.0f, 1.0f, false, false, false, 0.0f, false, true};
    case PowerType::BatsGold:
        return {3.5f, 1.0f, false, false, false, 0.0f, false, true};
    case PowerType::Leopard:
        return {4.0f, 1.0f, false, false, false, 0.0f};
    case PowerType::LeopardGold:
        return {5.0f, 1.0f, false, false, false, 0.0f};
    case PowerType::Kangaroo:
        return {4.0f, 2.0f, false, false, false, KANGAROO_DOUBT};
    case PowerType::Snake:
        return {4.0f, 1.0f, false, false, false, 0.0f, false, false, true};
    // The shark lasts until its surfacing lands, a leap after its time.
    case PowerType::Shark:
        return {SHARK_TIME + LEAP, SharkPower::SCALE, false, false, false, 0.0f, false, false, false, true};
    case PowerType::SharkGold:
        return {SHARK_GOLD_TIME + LEAP, SharkPower::SCALE, false, false, false, 0.0f, false, false, false, true};
    case PowerType::Squid:
        return {SQUID_TIME, SquidPower::SCALE, false, false, false, 0.0f, false, false, false, true};
    case PowerType::Penguin:
        return {PENGUIN_TIME, 1.0f, false, false, false, 0.0f, false, false, false, false, true};
    case PowerType::Wolf:
        return {.seconds = 6.0f, .leaps = true};
    case PowerType::WolfGold:
        return {.seconds = 8.0f, .leaps = true};
    case PowerType::Monkey:
        return {.seconds = MONKEY_SECONDS, .swings = true};
    default:
        return {};
    }
}

float PowerTraits::Speed(PowerType kind, float age, float base)
{
    constexpr float moving = (BEAR_STRIDE - BEAR_STOP) / BEAR_STRIDE;
    switch (kind) {
    case PowerType::Taurus:
        return base * 1.5f;
    case PowerType::TaurusGold:
        return base * 1.8f;
    case PowerType::Rhino: {
        // Slow to pick up, fast at the end.
        const float u = std::clamp(age / 3.0f, 0.0f, 1.0f);
        return base * 1.2f + (RHINO_TOP_SPEED - base * 1.2f) * u * u;
    }
    case PowerType::Bear:
        return base * 1.3f * 1.3f * moving;
    case PowerType::BearGold:
        return base * 1.5f * 1.5f * moving;
    case PowerType::Ram:
        return base * 1.2f + RAM_ACCELERATION * age;
    // The leap carries the runner 15 ahead in its second, fast at first; then the power's own pace.
    case PowerType::Eagle:
    case PowerType::Beetle:
    case PowerType::Dragon:
    case PowerType::EagleGold:
    case PowerType::BeetleGold: {
        if (age < GlidePower::LEAP_TIME)
            return 2.0f * GlidePower::LEAP_AHEAD / GlidePower::LEAP_TIME * (1.0f - age / GlidePower::LEAP_TIME);
        const float factor = kind == PowerType::EagleGold    ? 1.8f
                             : kind == PowerType::BeetleGold ? 1.7f
                             : kind == PowerType::Beetle     ? 1.4f
                                                             : 1.5f;
        return base * factor;
    }
    case PowerType::Bats:
        return base * 1.6f;
    case PowerType::BatsGold:
        return base * 2.0f;
    case PowerType::Leopard:
        return base * 1.6f;
    case PowerType::LeopardGold:
        return base * 2.0f;
    case PowerType::Kangaroo:
        return base * 1.5f * KANGAROO_MEAN;
    case PowerType::Shark:
        return Leaping(kind, age) ? LEAP_SPEED : base * SHARK_FACTOR;
    case PowerType::SharkGold:
        return Leaping(kind, age) ? LEAP_SPEED : base * SHARK_GOLD_FACTOR;
    case PowerType::Squid:
        return Leaping(kind, age) ? LEAP_SPEED : base * SQUID_FACTOR;
    case PowerType::Penguin:
        return base * PENGUIN_FACTOR;
    // The gold wolf's catches only make it faster.
    case PowerType::Wolf:
        return base * 1.5f;
    case PowerType::WolfGold:
        return base * 2.0f;
    // The monkey moves itself: 8 a second, a burst after each swing, pulled back a little to each rope.
    case PowerType::Monkey:
        return MONKEY_SPEED;
    default:
        return base;
    }
}

float PowerTraits::RamHeight(float age)
{
    float start = RamPower::HOP_PAUSE;
    for (int hop = 1; hop <= RAM_HOPS; ++hop) {
        const float length = RamPower::HOP_TIME_STEP * static_cast<float>(hop);
        if (age < start)
            return 0.0f;
        if (age < start + length) {
            const float u = (age - start) / length;
            return RamPower::HOP_HEIGHT_STEP * static_cast<float>(hop) * 4.0f * u * (1.0f - u);
        }
        start += length + RamPower::HOP_PAUSE;
    }
    return 0.0f;
}

bool PowerTraits::Leaping(PowerType kind, float age)
{
    float second = 0.0f; // when the leap out starts
    switch (kind) {
    case PowerType::Shark:
        second = SHARK_TIME;
        break;
    case PowerType::SharkGold:
        second = SHARK_GOLD_TIME;
        break;
    case PowerType::Squid:
        second = SQUID_TIME - SquidPower::JUMP_OUT_LEAD;
        break;
    default:
        return false;
    }
    return (age >= -LEAP_DOUBT && age <= LEAP + LEAP_DOUBT) ||
           (age >= second - LEAP_DOUBT && age <= second + LEAP + LEAP_DOUBT);
}

bool PowerTraits::Airborne(float age)
{
    return RamHeight(age - AIR_DOUBT) > AIR_HEIGHT && RamHeight(age) > AIR_HEIGHT && RamHeight(age + AIR_DOUBT) > AIR_HEIGHT;
}

float PowerTraits::FlightHeight(PowerType kind, float age)
{
    if (age <= 0.0f)
        return 0.0f;
    switch (kind) {
    case PowerType::Eagle:
    case PowerType::EagleGold:
    case PowerType::Beetle:
    case PowerType::BeetleGold:
        if (age < GlidePower::LEAP_TIME)
            return LeapHeight(GlidePower::LEAP_UP, GlidePower::LEAP_HEIGHT, age / GlidePower::LEAP_TIME);
        return std::max(0.0f, GlidePower::LEAP_UP - SINK_SPEED * (age - GlidePower::LEAP_TIME));
    case PowerType::Dragon: {
        if (age < DragonPower::LEAP_TIME)
            return LeapHeight(DragonPower::LEAP_UP, DragonPower::LEAP_HEIGHT, age / DragonPower::LEAP_TIME);
        const float landing = DRAGON_SECONDS - DragonPower::LANDING_TIME;
        if (age >= DRAGON_SECONDS)
            return 0.0f; // put on the track at its end
        return std::max(0.0f, DragonPower::LEAP_UP - DRAGON_DESCENT * std::max(0.0f, age - landing));
    }
    default:
        return 0.0f;
    }
}

bool PowerTraits::HighAbove(PowerType kind, float age)
{
    return FlightHeight(kind, age - FLIGHT_DOUBT) > OBSTACLE_TOP && FlightHeight(kind, age) > OBSTACLE_TOP &&
           FlightHeight(kind, age + FLIGHT_DOUBT) > OBSTACLE_TOP;
}

bool PowerTraits::Aloft(PowerType kind, float age)
{
    // The glides fly until they land; the dragon is only spared the ground test while it is high.
    const bool glides = kind != PowerType::Dragon;
    for (float t : {age - FLIGHT_DOUBT, age, age + FLIGHT_DOUBT}) {
        const float height = FlightHeight(kind, t);
        if (glides ? (t < 0.05f || height <= 0.0f) : height <= GROUND_TEST)
            return false;
    }
    return true;
}

} // namespace Quorvel
