#include "game/autoplay/PowerTraits.h"

#include "game/powers/Power.h"
#include "game/powers/RamPower.h"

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
// The kangaroo sprints between its push-off and its landing and brakes to a crawl on the ground: about four
// fifths of its sprint on the whole, and a tenth of a second either way.
constexpr float KANGAROO_MEAN = 0.8f;
constexpr float KANGAROO_DOUBT = 0.1f;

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
    case PowerType::Leopard:
        return {4.0f, 1.0f, false, false, false, 0.0f};
    case PowerType::LeopardGold:
        return {5.0f, 1.0f, false, false, false, 0.0f};
    case PowerType::Kangaroo:
        return {4.0f, 2.0f, false, false, false, KANGAROO_DOUBT};
    case PowerType::Snake:
        return {4.0f, 1.0f, false, false, false, 0.0f, true};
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
    case PowerType::Leopard:
        return base * 1.6f;
    case PowerType::LeopardGold:
        return base * 2.0f;
    case PowerType::Kangaroo:
        return base * 1.5f * KANGAROO_MEAN;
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

bool PowerTraits::Airborne(float age)
{
    return RamHeight(age - AIR_DOUBT) > AIR_HEIGHT && RamHeight(age) > AIR_HEIGHT && RamHeight(age + AIR_DOUBT) > AIR_HEIGHT;
}

} // namespace Quorvel
