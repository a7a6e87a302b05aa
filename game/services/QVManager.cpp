/*
 * Keeps one framework manager alive across scenes, gives it a configuration, links it to its
 * sub-managers and counts launches and level starts. Other source files hand in binders and level
 * forwarders through the static Register functions, which the macros run during static
 * initialization, before any manager exists. OnCreate then claims the instance, makes sure a
 * configuration is set, runs the binders and counts the launch. Level reports pass through a
 * single pending flag, so a start and its finish reach the listener in pairs.
 */
#include "game/services/QVManager.h"

#include "game/core/SaturatingMath.h"

#include "engine/assets/Resources.h"
#include "engine/assets/TypeDescription.h"
#include "engine/base/Assert.h"
#include "engine/base/Log.h"
#include "engine/platform/os/PreferenceStore.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(QVManager)

Engine::Ref<QVManager> QVManager::instance;

namespace {

struct SubManagerSlot {
    const char* field;
    // True lets the binder's child search also find components on inactive objects.
    bool includeInactive;
};

// The search order of the sub-managers. The settings panel starts hidden, so it is looked for on inactive
// objects too.
constexpr SubManagerSlot SLOTS[] = {
    {"dataManager", false},
    {"abTestingManager", false},
    {"adsManager", false},
    {"analyticsManager", false},
    {"fbManager", false},
    {"gdprManager", false},
    {"i18nManager", false},
    {"mmpManager", false},
    {"noInternetManager", false},
    {"pushNotificationManager", false},
    {"rateManager", false},
    {"requestManager", false},
    {"settingManager", true},
    {"soundManager", false},
    {"vibrationManager", false},
};
constexpr int SLOT_COUNT = static_cast<int>(std::size(SLOTS));

// One binder per entry of SLOTS, at the same index. The table is a function-local static because
// registrations run from other files' static initializers, whose order relative to this file is
// not fixed; it is built on first use, with null in each slot.
QVManager::SubManagerBinder* Binders()
{
    static QVManager::SubManagerBinder binders[SLOT_COUNT] = {};
    return binders;
}

struct LevelListener {
    QVManager::LevelStartedForwarder started = nullptr;
    QVManager::LevelFinishedForwarder finished = nullptr;
};

// Function-local for the same reason as the binder table: it may be filled before this file's own
// statics are set up.
LevelListener& Listener()
{
    static LevelListener listener;
    return listener;
}

// The counters go straight to the preference store, so they work even when no data manager was
// found.
Engine::PreferenceStore& Store()
{
    return Engine::PreferenceStore::Instance();
}

int ReadCount(const char* key)
{
    // A negative count comes from a damaged save and reads as none.
    return std::max(Store().GetInt(key, 0), 0);
}

void IncrementCount(const char* key)
{
    // At the top of the range the count stays there instead of wrapping negative.
    Store().SetInt(key, Quorvel::SaturatingAdd(ReadCount(key), 1));
}

} // namespace

bool QVManager::RegisterSubManager(const char* field, SubManagerBinder binder)
{
    // Compares the text, since the macro's string literal lives in another file and its address
    // may differ. "adsManager" matches index 2, so its binder lands in Binders()[2]. Registering
    // the same field again replaces the earlier binder.
    for (int i = 0; i < SLOT_COUNT; ++i)
        if (std::strcmp(SLOTS[i].field, field) == 0) {
            Binders()[i] = binder;
            return true;
        }
    QV_ASSERT_MSG(false, "QV_REGISTER_SUB_MANAGER names a field that QVManager does not have");
    return false;
}

bool QVManager::RegisterLevelListener(LevelStartedForwarder started, LevelFinishedForwarder finished)
{
    Listener() = {started, finished};
    return true;
}

QVManager::LevelStartedForwarder QVManager::LevelStartedListener()
{
    return Listener().started;
}

QVManager::LevelFinishedForwarder QVManager::LevelFinishedListener()
{
    return Listener().finished;
}

void QVManager::Describe(Engine::TypeDescription<QVManager>& d)
{
    d.Field("qvConfig", &QVManager::qvConfig);
}

void QVManager::OnCreate()
{
    if (instance && instance.Get() != this) {
        // A later scene brought its own framework manager; the first one stays.
        Engine::Object::DestroyImmediate(&GetGameObject());
        // Leaves before the launch is counted, so a duplicate manager does not add a launch, and
        // touches no member after the destruction above.
        return;
    }
    instance = this;
    BaseManager::OnCreate();
    Engine::Scene::DontDestroyOnLoad(&GetGameObject());

    if (!qvConfig) {
        // The sub-managers read the configuration in their own creation steps, which come after this one.
        std::string error;
        std::shared_ptr<QVConfig> config = Engine::Resources::LoadChecked<QVConfig>(QVConfig::RESOURCE_PATH, error);
        if (!config) {
            Engine::Log::Error(error + "; the framework runs with its built-in configuration");
            config = std::make_shared<QVConfig>();
            std::string overrideError;
            if (!config->ApplyOverrides(QVConfig::StartupOverrides(), &overrideError))
                Engine::Log::Error(overrideError);
        }
        qvConfig = Engine::AssetRef<QVConfig>(std::move(config), QVConfig::RESOURCE_PATH);
    }

    // Runs after the configuration is set, so a bound sub-manager never finds this manager without
    // one.
    FindSubManagers();
    IncrementCount(PLAYER_LAUNCH_COUNT);
    Engine::Log::Info("QVManager : Initialize !");
}

void QVManager::FindSubManagers()
{
    // A slot without a binder is skipped and its field keeps its value; a slot with one is
    // assigned again on each run.
    for (int i = 0; i < SLOT_COUNT; ++i)
        if (SubManagerBinder binder = Binders()[i])
            binder(*this, SLOTS[i].includeInactive);
}

void QVManager::OnGameStarted(int level)
{
    if (_hasGameStarted)
        return;
    // Set before the listener runs, so a start reported from inside the listener is ignored.
    _hasGameStarted = true;
    if (Listener().started)
        Listener().started(*this, level);
    // Counted after the forwarder, which therefore still reads the total without this level.
    IncrementCount(PLAYER_GAME_COUNT);
}

void QVManager::OnGameFinished(bool levelComplete, float score)
{
    if (!_hasGameStarted)
        return;
    // Cleared before the listener runs, so the listener may already report the next level's start.
    _hasGameStarted = false;
    if (Listener().finished)
        Listener().finished(*this, levelComplete, score);
}

bool QVManager::IsFirstTimeAppLaunched() const
{
    // OnCreate raises the counter, so this holds only from then on: before it the first launch
    // reads 0, and the next launch reads 2.
    return GetPlayerLaunchCount() == 1;
}

int QVManager::GetPlayerLaunchCount() const
{
    return ReadCount(PLAYER_LAUNCH_COUNT);
}

} // namespace Quorvel::GameUtils
