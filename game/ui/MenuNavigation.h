#pragma once

#include <functional>

namespace Quorvel {

/// How the menus' navigation buttons move on: through the ads manager's interstitial gate, which either shows an
/// ad and continues once it is closed, or continues at once (in the same call) when no ad may or can be shown.
class MenuNavigation {
public:
    /// The gate without the waiting overlay and without forcing, as every menu button asks it. A framework
    /// without an ads manager continues at once.
    static void ThroughInterstitial(std::function<void()> action);
};

} // namespace Quorvel
