#pragma once

#include "game/services/BaseManager.h"
#include "game/services/QVConfig.h"

#include "engine/assets/AssetRef.h"
#include "engine/scene/Ref.h"

#include <string>

namespace Quorvel::GameUtils {

class ABTestingManager;
class AdsManager;
class AnalyticsManager;
class FbManager;
class GdprManager;
class I18nManager;
class MmpManager;
class NoInternetManager;
class PushNotificationManager;
class QVDataManager;
class RateManager;
class RequestManager;
class SettingManager;
class SoundManager;
class VibrationManager;

/// The root of the app framework: one per process, kept across scene loads, holding the sub-managers that
/// sit on its own object and its children. Counts launches and level starts and pairs each reported level
/// start with its finish.
///
/// Sub-managers are found by type, in a fixed order, when the manager is created. A sub-manager class makes
/// itself findable with one line in its .cpp, next to QV_REGISTER_COMPONENT:
///     QV_REGISTER_SUB_MANAGER(AdsManager, adsManager)
/// A field whose class is not registered (or not present on the children) stays unset.
class QVManager final : public BaseManager {
    QV_COMPONENT(QVManager, BaseManager)
public:
    /// The one live framework manager.
    static Engine::Ref<QVManager> instance;
    static constexpr const char* VERSION = "0.1.0";
    /// Plain preference-store names (no prefix or version) of the two counters.
    static constexpr const char* PLAYER_LAUNCH_COUNT = "QV_PLAYER_LAUNCH_COUNT";
    static constexpr const char* PLAYER_GAME_COUNT = "QV_PLAYER_GAME_COUNT";

    /// Reports a level start; ignored while a reported start has no finish yet.
    void OnGameStarted(int level);
    /// Reports the pending start's result; ignored when no start is pending.
    void OnGameFinished(bool levelComplete, float score);
    /// A level start has been reported and not yet finished.
    bool HasGameStarted() const { return _hasGameStarted; }
    /// Whether this is the installation's first launch (the launch counter is 1).
    bool IsFirstTimeAppLaunched() const;
    int GetPlayerLaunchCount() const;

    /// The build configuration; "Config/QVConfig" is loaded at creation when the scene names none.
    Engine::AssetRef<QVConfig> qvConfig;

    Engine::Ref<QVDataManager> dataManager;
    Engine::Ref<ABTestingManager> abTestingManager;
    Engine::Ref<AdsManager> adsManager;
    Engine::Ref<AnalyticsManager> analyticsManager;
    Engine::Ref<FbManager> fbManager;
    Engine::Ref<GdprManager> gdprManager;
    Engine::Ref<I18nManager> i18nManager;
    Engine::Ref<MmpManager> mmpManager;
    Engine::Ref<NoInternetManager> noInternetManager;
    Engine::Ref<PushNotificationManager> pushNotificationManager;
    Engine::Ref<RateManager> rateManager;
    Engine::Ref<RequestManager> requestManager;
    Engine::Ref<SettingManager> settingManager;
    Engine::Ref<SoundManager> soundManager;
    Engine::Ref<VibrationManager> vibrationManager;

    /// Fills one sub-manager field with the first component of its class on this manager's object or below.
    using SubManagerBinder = void (*)(QVManager& manager, bool includeInactive);
    /// Registers the binder of the field named `field` (one of the fields above). Unknown names assert.
    static bool RegisterSubManager(const char* field, SubManagerBinder binder);
    /// Runs the search again (the creation step does it once).
    void FindSubManagers();

    /// How the level hooks reach the analytics manager, whose class this file does not know: registered once
    /// by the analytics manager's .cpp with QV_REGISTER_LEVEL_LISTENER. Both are called with this manager.
    using LevelStartedForwarder = void (*)(QVManager& manager, int level);
    using LevelFinishedForwarder = void (*)(QVManager& manager, bool levelComplete, float score);
    static bool RegisterLevelListener(LevelStartedForwarder started, LevelFinishedForwarder finished);
    /// The registered forwarders (null when none), so a test can put its own in and restore them after.
    static LevelStartedForwarder LevelStartedListener();
    static LevelFinishedForwarder LevelFinishedListener();

    static void Describe(Engine::TypeDescription<QVManager>& d);

protected:
    void OnCreate() override;

private:
    bool _hasGameStarted = false;
};

} // namespace Quorvel::GameUtils

/// Lets QVManager find a sub-manager class: put it in the class's .cpp inside namespace Quorvel::GameUtils,
/// with the name of the QVManager field it fills.
#define QV_REGISTER_SUB_MANAGER(Class, field)                                                                  \
    static const bool g_registerSubManager##Class = ::Quorvel::GameUtils::QVManager::RegisterSubManager(       \
        #field, [](::Quorvel::GameUtils::QVManager& manager, bool includeInactive) {                          \
            manager.field = manager.GetComponentInChildren<Class>(includeInactive);                             \
        });

/// Makes the level hooks pass the level start and its result on to the sub-manager in `field` (the analytics
/// manager's OnGameStarted(int) and OnGameFinished(bool, float)); put it in that class's .cpp.
#define QV_REGISTER_LEVEL_LISTENER(Class, field)                                                               \
    static const bool g_registerLevelListener##Class = ::Quorvel::GameUtils::QVManager::RegisterLevelListener( \
        [](::Quorvel::GameUtils::QVManager& manager, int level) {                                             \
            if (Class* listener = manager.field.Get())                                                         \
                listener->OnGameStarted(level);                                                                 \
        },                                                                                                     \
        [](::Quorvel::GameUtils::QVManager& manager, bool levelComplete, float score) {                       \
            if (Class* listener = manager.field.Get())                                                         \
                listener->OnGameFinished(levelComplete, score);                                                 \
        });
