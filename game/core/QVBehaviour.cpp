#include "game/core/QVBehaviour.h"

#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/ResourcesManager.h"
#include "game/services/QVManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/base/Screen.h"

#include <utility>

// The runner and the camera rig live in the player module, which may not be there yet; until their headers
// exist PLAYER and CAM simply stay unset, as for a scene without them.
#include "game/player/Cam.h"
#include "game/player/Player.h"

namespace Quorvel {

QV_REGISTER_COMPONENT(QVBehaviour)

Engine::Ref<Game> QVBehaviour::GAME;
Engine::Ref<DataManager> QVBehaviour::DATAMANAGER;
Engine::Ref<ResourcesManager> QVBehaviour::RESOURCESMANAGER;
Engine::Ref<GameUtils::QVManager> QVBehaviour::QVMANAGER;
Engine::Ref<Player> QVBehaviour::PLAYER;
Engine::Ref<Cam> QVBehaviour::CAM;

namespace {

template <class T>
void FillFrom(Engine::Ref<T>& service, Engine::GameObject& root)
{
    // Root first, then depth first; objects that start hidden count too.
    if (!service)
        service = root.GetComponentInChildren<T>(true);
}

} // namespace

bool QVBehaviour::AllServicesSet()
{
    // The framework manager is not part of the test: it is refreshed on every creation step anyway.
    return GAME && DATAMANAGER && RESOURCESMANAGER && PLAYER && CAM;
}

void QVBehaviour::SearchServices()
{
    for (Engine::GameObject* root : Engine::Scene::Active().GetRootGameObjects()) {
        FillFrom(GAME, *root);
        FillFrom(DATAMANAGER, *root);
        FillFrom(RESOURCESMANAGER, *root);
        FillFrom(PLAYER, *root);
        FillFrom(CAM, *root);
        if (AllServicesSet())
            return;
    }
}

void QVBehaviour::OnCreate()
{
    QVMANAGER = GameUtils::QVManager::instance;
    if (AllServicesSet())
        return;
    SearchServices();
}

void QVBehaviour::OnApplicationQuit()
{
    isQuitting = true;
}

void QVBehaviour::OnDestroy()
{
    if (!isQuitting)
        OnDestroyNotQuitting();
}

void QVBehaviour::InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTime)
{
    StartRoutine(DelayedCallback(delay, std::move(lambda), unscaleTime));
}

Engine::Routine QVBehaviour::DelayedCallback(float delay, std::function<void()> lambda, bool unscaleTime)
{
    // The wait comes first, so even a zero delay runs the action in a later frame.
    if (unscaleTime)
        co_await Engine::WaitRealSeconds(delay);
    else
        co_await Engine::WaitSeconds(delay);
    lambda();
}

float QVBehaviour::ScreenScaleW()
{
    return static_cast<float>(Engine::Screen::Width()) / REFERENCE_WIDTH;
}

float QVBehaviour::ScreenScaleH()
{
    return static_cast<float>(Engine::Screen::Height()) / REFERENCE_HEIGHT;
}

void QVBehaviour::OpenKeyboard(std::function<void(const std::string&)> action, const std::string& text,
                               OnScreenKeyboard::Type type, bool autocorrection, bool multiline, bool secure,
                               bool alert, const std::string& textPlaceholder, int characterLimit)
{
    _keyboardAction = std::move(action);
    _keyboard = OnScreenKeyboard::Open(
        {text, type, autocorrection, multiline, secure, alert, textPlaceholder, characterLimit});
    if (_keyboard)
        StartRoutine(WaitForKeyboard(_keyboard));
}

Engine::Routine QVBehaviour::WaitForKeyboard(std::shared_ptr<OnScreenKeyboard> keyboard)
{
    while (keyboard->IsActive())
        co_await Engine::WaitNextFrame();
    if (keyboard->GetStatus() == OnScreenKeyboard::Status::Done && _keyboardAction)
        _keyboardAction(keyboard->Text());
}

} // namespace Quorvel
