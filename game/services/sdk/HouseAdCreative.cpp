/*
 * Holds the texts and colours of the game's house ads, in one list per ad format. The lists are
 * built on the first call and handed out by reference, so callers share one unchanging copy that
 * lasts until the program ends. HouseAdBannerView draws an entry's badge glyph in the card colour
 * on the accent, so the two must contrast.
 */
#include "game/services/sdk/HouseAdCreative.h"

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

const std::vector<HouseAdCreative>& HouseAdCreative::Interstitials()
{
    // Values follow the struct's order: id, badge, headline, body, action, color, accent. The
    // first five are all strings, so two swapped ones still compile and just show up in the wrong
    // place. The initialisation runs once, even with several threads calling.
    static const std::vector<HouseAdCreative> creatives = {
        {"shop-runners", "\u2605", "Unlock new runners in the shop!",
         "Spend your diamonds on new characters and run in style.", "Open the shop", ORANGE, YELLOW},
        {"power-dragon", "\u2666", "Become a dragon!",
         "Grab the dragon pickup to hover over gaps and breathe fire.", "Fly now", PINK, YELLOW},
        {"bonus-ghost", "\u263A", "Race your own ghost!",
         "Pick the ghost bonus before a level and beat your best run.", "Race it", VIOLET, TEAL},
        {"power-shark", "\u2248", "Dive with the shark!",
         "Turn into a shark and swim under the track where others fall.", "Dive in", BLUE, YELLOW},
    };
    return creatives;
}

const std::vector<HouseAdCreative>& HouseAdCreative::Rewardeds()
{
    // The id's prefix does not tell the format: "bonus-ghost" is an interstitial, while
    // "bonus-gold" is here. Keep ids unique across the three lists, as they are now, so that
    // reported events stay distinguishable.
    static const std::vector<HouseAdCreative> creatives = {
        {"bonus-gold", "\u2666", "Gold diamonds ahead!",
         "Thanks for watching: your level bonus is on its way.", "Nice!", TEAL, YELLOW},
        {"bonus-dragon", "\u2605", "A dragon map for you!",
         "Thanks for watching: a bonus map full of sky is coming.", "Great!", ORANGE, WHITE},
        {"bonus-ram", "\u2742", "Smash walls as a ram!",
         "Thanks for watching: charge through every wall of the bonus map.", "Let's go!", PINK, YELLOW},
    };
    return creatives;
}

const std::vector<HouseAdCreative>& HouseAdCreative::Banners()
{
    // The fourth string keeps the body's place so that the action label lands in its own field;
    // the banner view does not draw a body.
    static const std::vector<HouseAdCreative> creatives = {
        {"banner-shop", "\u2605", "New runners are waiting in the shop!", "", "Shop", ORANGE, YELLOW},
        {"banner-wolf", "\u2666", "Catch the sheep as the gold wolf!", "", "Play", VIOLET, YELLOW},
    };
    return creatives;
}

} // namespace Quorvel::GameUtils
