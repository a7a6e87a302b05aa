#pragma once

#include "game/services/BaseManager.h"

#include <functional>
#include <string>

namespace Quorvel::GameUtils {

/// The attribution service (which campaign brought the player). Started once, by the ads manager when the
/// ad service is ready. This platform has no attribution network: every install counts as organic, and the
/// ad-impression hook has nothing to report to.
class MmpManager final : public BaseManager {
    QV_COMPONENT(MmpManager, BaseManager)
public:
    static constexpr const char* ORGANIC = "organic";

    /// Starts the service; later calls do nothing.
    void Init();
    bool IsInitialized() const { return _initialized; }
    /// Where the install came from, once started ("" before).
    std::string GetAttribution() const { return _initialized ? ORGANIC : ""; }

    /// Would subscribe `callback` to ad impressions (each as a JSON text). Does nothing on this platform, and
    /// impressionSubscribed stays false.
    static void SubscribeAdImpressions(std::function<void(const std::string&)> callback);
    static inline bool impressionSubscribed = false;

    static void Describe(Engine::TypeDescription<MmpManager>& d);

private:
    bool _initialized = false;
};

} // namespace Quorvel::GameUtils
