/*
 * Registers the notification manager with the framework and gives it a delete call that ignores
 * its key, since nothing is ever scheduled here.
 */
#include "game/services/PushNotificationManager.h"

#include "game/services/QVManager.h"

#include "engine/assets/TypeDescription.h"

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(PushNotificationManager)
QV_REGISTER_SUB_MANAGER(PushNotificationManager, pushNotificationManager)

void PushNotificationManager::Describe(Engine::TypeDescription<PushNotificationManager>&) {}

void PushNotificationManager::DeleteNotification(const std::string&) {}

} // namespace Quorvel::GameUtils
