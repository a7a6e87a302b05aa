/*
 * Finds the framework manager and the optional cross-promotion component, shares them through
 * static references, and separates destruction in play from destruction at shutdown. Each creation
 * step searches the active scene's roots only for what is still unset. OnDestroy relies on the
 * flag set by OnApplicationQuit, so an override of either must call the base version.
 */
#include "game/services/BaseManager.h"

#include "game/services/QVManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Assert.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(BaseManager)

Engine::Ref<QVManager> BaseManager::QVMANAGER;
Engine::Ref<CrossPromoManager> BaseManager::CROSSPROMO;

namespace {
BaseManager::CrossPromoFinder& CrossPromoFinderSlot()
{
    // A function-local static is built on first use, so a finder can be registered during another
    // source file's static initialisation, whatever the order.
    static BaseManager::CrossPromoFinder finder = nullptr;
    return finder;
}
} // namespace

bool BaseManager::RegisterCrossPromoFinder(CrossPromoFinder finder)
{
    CrossPromoFinderSlot() = finder;
    return true;
}

QVConfig& BaseManager::Config() const
{
    QVManager* manager = QVMANAGER ? QVMANAGER.Get() : QVManager::instance.Get();
    QV_ASSERT_MSG(manager, "framework configuration asked for without a framework manager");
    QV_ASSERT_MSG(manager->qvConfig, "framework manager without a configuration");
    return *manager->qvConfig;
}

void BaseManager::OnCreate()
{
    if (QVMANAGER && CROSSPROMO)
        return;
    const CrossPromoFinder findCrossPromo = CrossPromoFinderSlot();
    for (Engine::GameObject* root : Engine::Scene::Active().GetRootGameObjects()) {
        if (!QVMANAGER)
            QVMANAGER = root->GetComponentInChildren<QVManager>(true);
        if (!CROSSPROMO && findCrossPromo)
            findCrossPromo(*root);
        if (QVMANAGER && CROSSPROMO)
            return;
    }
}

void BaseManager::OnApplicationQuit()
{
    isQuitting = true;
}

void BaseManager::OnDestroy()
{
    if (!isQuitting)
        OnDestroyNotQuitting();
}

} // namespace Quorvel::GameUtils
