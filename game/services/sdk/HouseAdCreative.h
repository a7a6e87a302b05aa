#pragma once

#include "engine/base/Color.h"

#include <string>
#include <vector>

namespace Quorvel::GameUtils {

/// One house ad: a card that advertises one of the game's own features. The house-ad service rotates
/// through the catalogue of each format, so consecutive ads differ.
struct HouseAdCreative {
    std::string id;       // reported with every ad event ("shop-runners")
    std::string badge;    // a large glyph on the card's badge
    std::string headline; // the card's title; the banner shows it alone
    std::string body;
    std::string action;   // label of the call-to-action button
    Engine::Color color;  // the card
    Engine::Color accent; // badge and call to action
    /// The component type the advertised feature is made of ("DragonPower"): the ad runs only in a build that
    /// has it, so no ad promises what the game does not have. Empty: always.
    std::string feature;

    /// Whether this build has what the ad promotes.
    bool IsAvailable() const;

    /// Full-screen ads between screens.
    static const std::vector<HouseAdCreative>& Interstitials();
    /// Rewarded videos: thank the player for watching while the reward counts down; the reward itself is the
    /// one the game names when it asks for the video (HouseAdView).
    static const std::vector<HouseAdCreative>& Rewardeds();
    /// The strip at the bottom of the screen.
    static const std::vector<HouseAdCreative>& Banners();
};

} // namespace Quorvel::GameUtils
