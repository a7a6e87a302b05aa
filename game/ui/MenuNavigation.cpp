/*
 * Hands a navigation action to the ads manager when there is one, and runs it directly otherwise.
 */
#include "game/ui/MenuNavigation.h"

#include "game/core/QVBehaviour.h"
#include "game/services/AdsManager.h"
#include "game/services/QVManager.h"

#include <utility>

namespace Quorvel {

void MenuNavigation::ThroughInterstitial(std::function<void()> action)
{
    GameUtils::QVManager* framework = QVBehaviour::QVMANAGER.Get();
    if (GameUtils::AdsManager* ads = framework ? framework->adsManager.Get() : nullptr) {
        ads->ShowInterstitial(std::move(action), -1.0f, false);
        // The action has been moved from, so it must not be called below.
        return;
    }
    action();
}

} // namespace Quorvel
