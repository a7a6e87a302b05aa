#pragma once

#include "game/core/OnScreenKeyboard.h"

#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

#include <functional>
#include <memory>
#include <string>

namespace Quorvel {

namespace GameUtils {
class QVManager;
}

class Cam;
class DataManager;
class Game;
class Player;
class ResourcesManager;

/// Base of every game component. It gives each component the scene's shared services (found once, by the
/// first creation step, then read as plain statics), a delayed callback, a destruction hook that tells
/// shutdown apart, and the screen's scale against the 1248 x 2688 reference layout.
///
/// A service "is set" only while its component exists: the references read unset once their objects are
/// removed, so the first creation step in a newly loaded scene searches again.
class QVBehaviour : public Engine::Behaviour {
    QV_COMPONENT(QVBehaviour, Engine::Behaviour)
public:
    static constexpr float REFERENCE_WIDTH = 1248.0f;
    static constexpr float REFERENCE_HEIGHT = 2688.0f;

    static Engine::Ref<Game> GAME;
    static Engine::Ref<DataManager> DATAMANAGER;
    static Engine::Ref<ResourcesManager> RESOURCESMANAGER;
    static Engine::Ref<GameUtils::QVManager> QVMANAGER;
    static Engine::Ref<Player> PLAYER;
    static Engine::Ref<Cam> CAM;

    Game* GetGame() const { return GAME.Get(); }
    DataManager* GetDataManager() const { return DATAMANAGER.Get(); }
    ResourcesManager* GetResourcesManager() const { return RESOURCESMANAGER.Get(); }
    GameUtils::QVManager* GetQvManager() const { return QVMANAGER.Get(); }
    Player* GetPlayer() const { return PLAYER.Get(); }
    Cam* GetCam() const { return CAM.Get(); }

    /// Set by the quit step, before the destruction steps of shutdown.
    bool isQuitting = false;

    /// Runs `lambda` once, `delay` seconds later: real seconds when `unscaleTime` is set, else game seconds
    /// (which follow the time scale). Never inside this call, even for a zero delay. The wait is a routine of
    /// this component: destroying or deactivating its object first means `lambda` never runs.
    void InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTime);

    /// Screen width in pixels / 1248 and height in pixels / 2688.
    static float ScreenScaleW();
    static float ScreenScaleH();

    /// Opens the on-screen keyboard and calls `action` with the text once the player confirms it; a cancelled
    /// or lost keyboard calls nothing. Where the platform has no on-screen keyboard (every platform of the
    /// engine so far) nothing opens and `action` is never called.
    void OpenKeyboard(std::function<void(const std::string&)> action, const std::string& text,
                      OnScreenKeyboard::Type type, bool autocorrection, bool multiline, bool secure, bool alert,
                      const std::string& textPlaceholder, int characterLimit);

protected:
    QVBehaviour() = default;

    /// Refreshes QVMANAGER and, while any other service is unset, searches the active scene for them.
    void OnCreate() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;
    /// Called when the component is destroyed while the application is not quitting.
    virtual void OnDestroyNotQuitting() {}

private:
    static bool AllServicesSet();
    static void SearchServices();
    Engine::Routine DelayedCallback(float delay, std::function<void()> lambda, bool unscaleTime);
    Engine::Routine WaitForKeyboard(std::shared_ptr<OnScreenKeyboard> keyboard);

    std::shared_ptr<OnScreenKeyboard> _keyboard;
    std::function<void(const std::string&)> _keyboardAction;
};

} // namespace Quorvel
