#pragma once

#include "game/services/BaseManager.h"

#include "engine/scene/Ref.h"

namespace Engine {
class Canvas;
class Image;
} // namespace Engine

namespace Quorvel::GameUtils {

/// The "no internet connection" overlay. It has no state of its own: each CheckInternet() (the home screen
/// asks every frame while it is shown) makes the overlay follow the device's reachability, so it never
/// appears during a level. Hidden when created. While shown it covers the screen and takes every press.
class NoInternetManager final : public BaseManager {
    QV_COMPONENT(NoInternetManager, BaseManager)
public:
    /// The overlay.
    Engine::Ref<Engine::Canvas> canvas;
    /// A ring on the overlay that keeps filling while it waits for the connection (optional).
    Engine::Ref<Engine::Image> iWaiting;
    float waitingCycleSeconds = 1.6f; // real time for one turn of the ring

    /// Shows the overlay exactly when the device reports the network unreachable.
    void CheckInternet();
    bool IsShown() const;

    static void Describe(Engine::TypeDescription<NoInternetManager>& d);

protected:
    void OnCreate() override;
    void OnUpdate(float dt) override;
};

} // namespace Quorvel::GameUtils
