/*
 * Holds the fixed texts and colours of the house ads, one list per format, and tells whether an
 * ad's feature is in the build. A list is built on its first request and handed out by reference,
 * so callers can refer to its entries instead of copying them. HouseAdSdk steps through a list in
 * order and uses IsAvailable to pass over entries.
 */
#include "game/services/sdk/HouseAdCreative.h"

#include "engine/base/TypeInfo.h"

namespace Quorvel::GameUtils {

namespace {
constexpr Engine::Color ORANGE = Engine::Color::FromBytes(255, 140, 40);
constexpr Engine::Color PINK = Engine::Color::FromBytes(240, 70, 130);
constexpr Engine::Color TEAL = Engine::Color::FromBytes(20, 180, 170);
constexpr Engine::Color VIOLET = Engine::Color::FromBytes(120, 80, 230);
constexpr Engine::Color BLUE = Engine::Color::FromBytes(40, 130, 240);
constexpr Engine::Color YELLOW = Engine::Color::FromBytes(255, 210, 40);
constexpr Engine::Color WHITE = Engine::Color::White();
} // namespace

// The order here is the order of rotation: with five entries, the sixth pick wraps round to the
// first. The list must not become empty, because HouseAdSdk takes its cursor modulo the size.
const std::vector<HouseAdCreative>& HouseAdCreative::Interstitials()
{
    static const std::vector<HouseAdCreative> creatives = {
        {"shop-runners", "\u2605", "Unlock new runners in the shop!",
         "Spend your diamonds on new characters and run in style.", "Open the shop", ORANGE, YELLOW, "MenuSkins"},
        {"power-dragon", "\u2666", "Become a dragon!",
         "Grab the dragon pickup to hover over gaps and breathe fire.", "Fly now", PINK, YELLOW, "DragonPower"},
        {"bonus-ghost", "\u263A", "Race your own ghost!",
         "Pick the ghost bonus before a level and beat your best run.", "Race it", VIOLET, TEAL, "GhostBonus"},
        {"power-shark", "\u2248", "Dive with the shark!",
         "Turn into a shark and swim under the track where others fall.", "Dive in", BLUE, YELLOW, "SharkPower"},
        {"power-bull", "\u2666", "Charge as the bull!",
         "Grab the bull pickup and smash straight through the walls.", "Charge", TEAL, YELLOW, "TaurusPower"},
    };
    return creatives;
}

const std::vector<HouseAdCreative>& HouseAdCreative::Rewardeds()
{
    // These entries leave out the last field, so their feature stays empty and IsAvailable accepts
    // them in any build.
    static const std::vector<HouseAdCreative> creatives = {
        {"reward-gift", "\u2666", "Thanks for watching!",
         "Your reward is on its way.", "Nice!", TEAL, YELLOW},
        {"reward-star", "\u2605", "Thanks for watching!",
         "Stay to the end and your reward is yours.", "Great!", ORANGE, WHITE},
    };
    return creatives;
}

const std::vector<HouseAdCreative>& HouseAdCreative::Banners()
{
    static const std::vector<HouseAdCreative> creatives = {
        {"banner-shop", "\u2605", "New runners are waiting in the shop!", "", "Shop", ORANGE, YELLOW, "MenuSkins"},
        {"banner-wolf", "\u2666", "Catch the sheep as the gold wolf!", "", "Play", VIOLET, YELLOW, "WolfPower"},
        {"banner-bear", "\u2666", "Lunge through walls as the bear!", "", "Play", PINK, YELLOW, "BearPower"},
    };
    return creatives;
}

// An empty feature is accepted without a lookup. Otherwise the type registry must know the name,
// so renaming a component type takes its ads out of the rotation until the entry here is renamed
// too.
bool HouseAdCreative::IsAvailable() const
{
    return feature.empty() || Engine::TypeRegistry::Find(feature) != nullptr;
}

} // namespace Quorvel::GameUtils
