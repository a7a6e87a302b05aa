/*
 * Builds the server addresses with their common query values, sends GET and POST requests, and
 * hands answers back on the frame step. Send starts a request and queues it with its callback;
 * OnUpdate later takes finished entries out of that queue and calls them. A callback receives the
 * response text, or nullopt when the request failed. Game, test group and device values come from
 * the framework manager and its sub-managers, with empty text for those not present.
 */
#include "game/services/RequestManager.h"

#include "game/services/ABTestingManager.h"
#include "game/services/QVConfig.h"
#include "game/services/QVDataManager.h"
#include "game/services/QVManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Log.h"
#include "engine/platform/os/PreferenceStore.h"
#include "engine/platform/os/Device.h"
#include "engine/platform/os/WebRequest.h"

#include <algorithm>

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(RequestManager)
QV_REGISTER_SUB_MANAGER(RequestManager, requestManager)

namespace {

QVManager* Framework()
{
    return BaseManager::QVMANAGER ? BaseManager::QVMANAGER.Get() : QVManager::instance.Get();
}

std::string Escaped(const std::string& value)
{
    return Engine::WebRequest::Escape(value);
}

} // namespace

void RequestManager::Describe(Engine::TypeDescription<RequestManager>& d)
{
    d.Field("timeoutSeconds", &RequestManager::timeoutSeconds);
}

// Joins base, version number and path, adding a slash only before the path, so the configured base
// must end in its own. The development address is used only when DEV_MODE is set and prod is
// false.
std::string RequestManager::GetUrlEmptyStatic(const std::string& path, bool prod)
{
    QVManager* manager = Framework();
    if (!manager || !manager->qvConfig)
        return "";
    const QVConfig& config = *manager->qvConfig;
    const std::string& base = DEV_MODE && !prod ? config.URL_DEV : config.URL_PROD;
    // No address, no server: an empty address tells the caller there is nowhere to send to.
    if (base.empty())
        return "";
    return base + std::to_string(VERSION) + "/" + path;
}

std::string RequestManager::GetUrlEmpty(const std::string& path) const
{
    // Passing true selects the production address even in DEV_MODE, and GetUrl builds on this.
    return GetUrlEmptyStatic(path, true);
}

std::string RequestManager::GetDeviceKey() const
{
    // Looked up once and cached; an empty result is not kept as final, so the next call tries
    // again.
    if (_deviceKey.empty())
        _deviceKey = Engine::Device::UniqueIdentifier(Engine::PreferenceStore::Instance().Folder());
    return _deviceKey;
}

std::string RequestManager::GetUrl(const std::string& path, const std::string& gets) const
{
    // Checked before anything is appended, so a missing server gives an empty address and not a
    // bare query string.
    const std::string base = GetUrlEmpty(path);
    if (base.empty())
        return "";
    QVManager* manager = Framework();
    const QVConfig* config = manager && manager->qvConfig ? manager->qvConfig.Get() : nullptr;
    const std::string gameKey = config ? config->gameQvId : "";
    const std::string gameVersion = config ? config->gameVersion : "";
    // Without a test manager the parameter is still sent, with an empty value. The caller's gets
    // text is appended unencoded at the end, so it must start with "&" and already be escaped.
    const std::string sample =
        manager && manager->abTestingManager ? manager->abTestingManager->GetPlayerSample() : std::string();
    const std::string advertisingId =
        manager && manager->dataManager ? manager->dataManager->GetAdvertisingId() : std::string();
    // Every value is percent-encoded: a version like "1.0 beta" or a group "2-a&b" must not break the query.
    return base + "?" + "&game_key=" + Escaped(gameKey) + "&game_version=" + Escaped(gameVersion) +
           "&game_ab_testing=" + Escaped(sample) + "&device_platform=" + std::to_string(DEVICE_PLATFORM) +
           "&device_key=" + Escaped(GetDeviceKey()) + "&device_advertising_id=" + Escaped(advertisingId) + gets;
}

void RequestManager::SendPost(const std::string& uri, const std::string& data, OnComplete action)
{
    Send(Engine::HttpMethod::Post, uri, data, std::move(action));
    Engine::Log::Info("[REQUEST][POST] " + uri + " = " + data);
}

void RequestManager::SendGet(const std::string& uri, OnComplete action)
{
    Send(Engine::HttpMethod::Get, uri, "", std::move(action));
    Engine::Log::Info("[REQUEST][GET] " + uri);
}

void RequestManager::Send(Engine::HttpMethod method, const std::string& uri, const std::string& data,
                          OnComplete action)
{
    Engine::HttpRequestOptions options;
    options.method = method;
    options.url = uri;
    options.timeoutSeconds = timeoutSeconds;
    // Only a POST carries a body and its JSON content type; for a GET the data argument is
    // ignored.
    if (options.method == Engine::HttpMethod::Post) {
        options.headers.emplace_back("Content-Type", "application/json");
        options.body = data;
    }
    // No completion callback on the request itself: answers are handed out by the per-frame step, in order.
    std::shared_ptr<Engine::WebRequest> request = Engine::WebRequest::Send(std::move(options));
    // A request without a callback is not queued, so OnUpdate neither reports its result nor logs
    // its failure.
    if (action)
        _requests.push_back({std::move(request), std::move(action)});
}

void RequestManager::OnStart()
{
    // This platform has no advertising identifier of its own; as in the session record, the installation's
    // unique identifier stands in for it.
    QVManager* manager = Framework();
    // Also fills the device key cache that GetUrl uses. An empty identifier is not stored, so it
    // cannot replace a saved one.
    const std::string id = GetDeviceKey();
    if (!id.empty() && manager && manager->dataManager)
        manager->dataManager->SetAdvertisingId(id);
}

void RequestManager::OnUpdate(float)
{
    // Delivers at most one answer per frame, the earliest sent among those finished. If A is still
    // running while B and C are done, B is delivered now and C on the next frame unless A has
    // finished by then; a slow request does not hold up the others.
    auto it = std::find_if(_requests.begin(), _requests.end(),
                           [](const Pending& pending) { return pending.request->IsDone(); });
    if (it == _requests.end())
        return;
    // Taken out first: the callback may send the next request.
    Pending done = std::move(*it);
    // The callback may push into _requests and invalidate its iterators, so the iterator is used
    // for the last time here.
    _requests.erase(it);
    const Engine::WebRequest& request = *done.request;
    if (!request.Succeeded()) {
        // With no error text of its own, the request is described by its status, for example "HTTP
        // 404".
        const std::string error =
            !request.Error().empty() ? request.Error() : "HTTP " + std::to_string(request.ResponseCode());
        Engine::Log::Warning("[REQUEST][WebRequest][ERROR] " + request.Options().url + " " + error);
        // nullopt marks failure, which keeps it apart from a successful answer with an empty body.
        done.action(std::nullopt);
        return;
    }
    done.action(request.Text());
}

} // namespace Quorvel::GameUtils
