#pragma once

#include "game/services/BaseManager.h"

#include "engine/platform/os/WebRequest.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvel::GameUtils {

/// The framework's door to the statistics server: builds its addresses from the configured base address
/// (QVConfig's URL_PROD / URL_DEV), sends GET and POST requests, and hands each answer to its callback on
/// the main thread, one finished request per frame.
class RequestManager final : public BaseManager {
    QV_COMPONENT(RequestManager, BaseManager)
public:
    /// The server interface version, the number after the base address's "/v".
    static constexpr int VERSION = 6;
    /// The platform number the server knows this build by.
    static constexpr int DEVICE_PLATFORM = 2;
    /// Development builds may send to URL_DEV instead (only through GetUrlEmptyStatic with prod = false).
    static inline bool DEV_MODE = false;

    /// The answer's text, or none when the request failed (transfer error, timeout or a non-2xx status).
    using OnComplete = std::function<void(const std::optional<std::string>& response)>;

    /// Seconds a request may take, connection included, before it fails (scene value).
    float timeoutSeconds = 10.0f;

    /// The production base address, the version, "/" and `path`; empty while no base address is configured.
    std::string GetUrlEmpty(const std::string& path) const;
    /// The same, from the framework manager's configuration; the development address when DEV_MODE is set
    /// and `prod` is false. Empty without a framework manager or a configured address.
    static std::string GetUrlEmptyStatic(const std::string& path, bool prod);
    /// GetUrlEmpty(path) with the game's and the device's identity as query values (each percent-encoded),
    /// then `gets` as it is (the caller's own, already encoded, "&name=value" pairs). Empty like GetUrlEmpty.
    std::string GetUrl(const std::string& path, const std::string& gets) const;
    /// The installation's unique identifier as the platform reports it.
    std::string GetDeviceKey() const;

    /// Posts `data` (UTF-8 JSON) to `uri`; `action`, when given, gets the answer.
    void SendPost(const std::string& uri, const std::string& data, OnComplete action = {});
    void SendGet(const std::string& uri, OnComplete action = {});

    /// Requests whose callback has not run yet.
    size_t PendingCount() const { return _requests.size(); }

    static void Describe(Engine::TypeDescription<RequestManager>& d);

protected:
    /// Stores the advertising identifier in the framework's data store.
    void OnStart() override;
    /// Hands the first finished request (in sending order) to its callback.
    void OnUpdate(float dt) override;

private:
    void Send(Engine::HttpMethod method, const std::string& uri, const std::string& data, OnComplete action);

    struct Pending {
        std::shared_ptr<Engine::WebRequest> request;
        OnComplete action;
    };
    std::vector<Pending> _requests;
    mutable std::string _deviceKey;
};

} // namespace Quorvel::GameUtils
