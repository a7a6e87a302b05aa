/*
 * Hides the offline overlay at creation, then shows or hides it whenever CheckInternet is called,
 * following the device's reachability. The per-frame update reads nothing but the overlay's
 * visibility and animates the ring while it is up.
 */
#include "game/services/NoInternetManager.h"

#include "game/services/QVManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Time.h"
#include "engine/platform/os/Device.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

#include <cmath>

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(NoInternetManager)
QV_REGISTER_SUB_MANAGER(NoInternetManager, noInternetManager)

void NoInternetManager::Describe(Engine::TypeDescription<NoInternetManager>& d)
{
    d.Field("canvas", &NoInternetManager::canvas)
        .Field("iWaiting", &NoInternetManager::iWaiting)
        .Field("waitingCycleSeconds", &NoInternetManager::waitingCycleSeconds);
}

void NoInternetManager::OnCreate()
{
    BaseManager::OnCreate();
    if (Engine::Canvas* overlay = canvas.Get())
        overlay->GetGameObject().SetActive(false);
}

void NoInternetManager::CheckInternet()
{
    const bool offline = Engine::Device::Reachability() == Engine::NetworkReachability::NotReachable;
    // Compares the overlay's own flag, the one SetActive writes, so a call that finds the right
    // state already set changes nothing.
    if (Engine::Canvas* overlay = canvas.Get(); overlay && overlay->GetGameObject().ActiveSelf() != offline)
        overlay->GetGameObject().SetActive(offline);
}

bool NoInternetManager::IsShown() const
{
    const Engine::Canvas* overlay = canvas.Get();
    return overlay && overlay->GetGameObject().ActiveInHierarchy();
}

void NoInternetManager::OnUpdate(float)
{
    Engine::Image* ring = iWaiting.Get();
    if (!ring || !IsShown() || waitingCycleSeconds <= 0.0f)
        return;
    // Real time: the overlay may well be up while the game is paused.
    const double turn = Engine::Time::RealtimeSinceStartup() / waitingCycleSeconds;
    // Keeps the fraction of the turn count: 4.0 s at 1.6 s per turn is 2.5 turns, so the ring is
    // half full. The zero check above protects the division.
    ring->SetFillAmount(static_cast<float>(turn - std::floor(turn)));
}

} // namespace Quorvel::GameUtils
