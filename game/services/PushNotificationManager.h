#pragma once

#include "game/services/BaseManager.h"

#include <string>

namespace Quorvel::GameUtils {

/// Local push notifications. This platform has none to schedule or ask permission for, so the status the
/// framework's analytics reads is always empty and deleting a notification does nothing.
class PushNotificationManager final : public BaseManager {
    QV_COMPONENT(PushNotificationManager, BaseManager)
public:
    /// The notification permission as the analytics record reports it: always "" here.
    std::string GetStatus() const { return ""; }
    /// Cancels a scheduled notification by key; there are none on this platform.
    void DeleteNotification(const std::string& key);

    static void Describe(Engine::TypeDescription<PushNotificationManager>& d);
};

} // namespace Quorvel::GameUtils
