/*
 * Starts the attribution service once and logs that every install is organic. A flag set on the
 * first Init makes later calls return early, and the ad-impression hook drops its callback without
 * calling it.
 */
#include "game/services/MmpManager.h"

#include "game/services/AdsManager.h"
#include "game/services/QVManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Log.h"

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(MmpManager)
QV_REGISTER_SUB_MANAGER(MmpManager, mmpManager)
QV_REGISTER_ATTRIBUTION(MmpManager, mmpManager)

void MmpManager::Describe(Engine::TypeDescription<MmpManager>&) {}

void MmpManager::Init()
{
    if (_initialized)
        return;
    _initialized = true;
    Engine::Log::Info(std::string("[MMP] attribution started: ") + ORGANIC + " install");
}

void MmpManager::SubscribeAdImpressions(std::function<void(const std::string&)>) {}

} // namespace Quorvel::GameUtils
