#include "game/services/AnalyticsManager.h"

#include "game/services/ABTestingManager.h"
#include "game/services/AdsManager.h"
#include "game/services/PushNotificationManager.h"
#include "game/services/QVConfig.h"
#include "game/services/QVDataManager.h"
#include "game/services/QVManager.h"
#include "game/services/RequestManager.h"

#include "engine/assets/TypeDescription.h"
#include "engine/base/Log.h"
#include "engine/platform/os/PreferenceStore.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/platform/os/Device.h"
#include "engine/platform/os/WallClock.h"
#include "engine/platform/os/WebRequest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace Quorvel::GameUtils {

QV_REGISTER_COMPONENT(AnalyticsManager)
QV_REGISTER_SUB_MANAGER(AnalyticsManager, analyticsManager)
QV_REGISTER_LEVEL_LISTENER(AnalyticsManager, analyticsManager)

namespace {

// Ordered: the server reads the members in the order they are written.
using Json = nlohmann::ordered_json;

QVManager* Framework()
{
    return BaseManager::QVMANAGER ? BaseManager::QVMANAGER.Get() : QVManager::instance.Get();
}

/// Game time as Time::GameTime() reads it, in double precision so long sessions keep whole milliseconds.
double Now()
{
    return Engine::Time::InFixedStep() ? Engine::Time::FixedTimeExact() : Engine::Time::FrameGameTime();
}

/// The float's shortest decimal form as a double, so a score of 0.1 is written 0.1 and not 0.10000000149.
double ShortestDouble(float value)
{
    if (!std::isfinite(value))
        return 0.0;
    char text[32];
    for (int precision = 6; precision <= 9; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    return std::strtod(text, nullptr);
}

Json ToJson(const AnalyticsManager::GameData& game)
{
    Json j = Json::object();
    j["level"] = game.level;
    j["score"] = ShortestDouble(game.score);
    j["status"] = game.status;
    j["playtime"] = game.playtime;
    return j;
}

Json ToJson(const AnalyticsManager::SessionData& session)
{
    Json events = Json::object();
    for (const auto& [name, count] : session.events)
        events[name] = count;
    Json games = Json::array();
    for (const AnalyticsManager::GameData& game : session.games)
        games.push_back(ToJson(game));
    Json j = Json::object();
    j["key"] = session.key;
    j["nb_start"] = session.nb_start;
    j["nb_win"] = session.nb_win;
    j["nb_lose"] = session.nb_lose;
    j["playtime"] = session.playtime;
    j["fps"] = session.fps;
    j["app_tracking_status"] = session.app_tracking_status;
    j["push_notif_status"] = session.push_notif_status;
    j["events"] = std::move(events);
    j["games"] = std::move(games);
    return j;
}

Json ToJson(const std::optional<AnalyticsManager::SessionData>& session)
{
    return session ? ToJson(*session) : Json(nullptr);
}

Json ToJson(const AnalyticsManager::AppData& app)
{
    Json j = Json::object();
    j["device_key"] = app.device_key;
    j["device_platform"] = app.device_platform;
    j["device_advertising_id"] = app.device_advertising_id;
    j["device_model"] = app.device_model;
    j["device_os_version"] = app.device_os_version;
    j["device_memory_size"] = app.device_memory_size;
    j["device_processor_count"] = app.device_processor_count;
    j["device_processor_frequency"] = app.device_processor_frequency;
    j["device_processor_type"] = app.device_processor_type;
    j["game_key"] = app.game_key;
    j["game_version"] = app.game_version;
    j["game_ab_testing"] = app.game_ab_testing;
    j["sdk_version"] = app.sdk_version;
    j["session"] = ToJson(app.session);
    return j;
}

std::string Dump(const Json& j)
{
    // Device texts come from the system and may not be UTF-8; they are replaced rather than refused.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

uint64_t SplitMix(uint64_t& state)
{
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

/// Session keys have a stream of their own: drawing them from the engine's generator would change the
/// game's random draws (and a seeded run would repeat its keys from one run to the next). Seeded once per
/// process from the calendar time and the installation, so keys differ between runs and devices.
Engine::RandomGenerator& KeyGenerator()
{
    static Engine::RandomGenerator generator = [] {
        uint64_t state = static_cast<uint64_t>(Engine::WallClock::UnixTimeMilliseconds());
        state ^= std::hash<std::string>{}(
            Engine::Device::UniqueIdentifier(Engine::PreferenceStore::Instance().Folder()));
        return Engine::RandomGenerator(SplitMix(state));
    }();
    return generator;
}

} // namespace

std::string AnalyticsManager::NewGuid()
{
    Engine::RandomGenerator& random = KeyGenerator();
    unsigned char bytes[16];
    for (int i = 0; i < 16; i += 4) {
        const uint32_t word = random.NextUInt();
        for (int b = 0; b < 4; ++b)
            bytes[i + b] = static_cast<unsigned char>(word >> (8 * b));
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80); // RFC 4122 variant
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 15];
    }
    return out;
}

RequestManager* AnalyticsManager::Requests() const
{
    QVManager* manager = Framework();
    return manager ? manager->requestManager.Get() : nullptr;
}

bool AnalyticsManager::IsConsented() const
{
    QVManager* manager = Framework();
    // Without the data store there is no refusal on record; consent is given until refused.
    return !manager || !manager->dataManager || manager->dataManager->GetGdprAnalytics();
}

void AnalyticsManager::FillAppData()
{
    QVManager* manager = Framework();
    const QVConfig* config = manager && manager->qvConfig ? manager->qvConfig.Get() : nullptr;
    RequestManager* requests = Requests();
    _appData.device_key = requests ? requests->GetDeviceKey()
                                   : Engine::Device::UniqueIdentifier(Engine::PreferenceStore::Instance().Folder());
    _appData.device_platform = RequestManager::DEVICE_PLATFORM;
    _appData.device_advertising_id = _appData.device_key;
    _appData.device_model = Engine::Device::Model();
    _appData.device_os_version = Engine::Device::OperatingSystem();
    _appData.device_memory_size = Engine::Device::SystemMemoryMegabytes();
    _appData.device_processor_count = Engine::Device::ProcessorCount();
    // The platform layer does not report the processor's frequency yet; 0 stands for unknown.
    _appData.device_processor_frequency = 0;
    _appData.device_processor_type = Engine::Device::ProcessorType();
    _appData.game_key = config ? config->gameQvId : "";
    _appData.game_version = config ? config->gameVersion : "";
    _appData.game_ab_testing =
        manager && manager->abTestingManager ? manager->abTestingManager->GetPlayerSample() : std::string();
    _appData.sdk_version = QVConfig::VERSION;
}

void AnalyticsManager::OnStart()
{
    FillAppData();
    SessionStart();
    _onStart = true;
}

void AnalyticsManager::OnUpdate(float)
{
    _fpsTime += Engine::Time::UnscaledDeltaTime();
    ++_fpsNb;
    CheckSending();
}

void AnalyticsManager::OnApplicationPause(bool paused)
{
    // The "not paused" every component hears while it initialises comes before the start step: ignored.
    if (!_onStart)
        return;
    if (paused)
        SessionEnd();
    else
        SessionStart();
}

void AnalyticsManager::OnApplicationQuit()
{
    BaseManager::OnApplicationQuit();
    SessionEnd();
    // Without an answer the session stays queued and goes again at the next launch; with one it is not sent
    // twice. Bounded: quitting must not hang on a slow server.
    WaitForSending();
}

AnalyticsManager::SessionData& AnalyticsManager::GetSession()
{
    if (!_appData.session) {
        SessionData session;
        session.key = NewGuid();
        _sessionPlaytime = Now();
        _appData.session = std::move(session);
        LogDebug();
    }
    return *_appData.session;
}

void AnalyticsManager::SessionStart()
{
    if (!IsConsented()) {
        ForgetEverything();
        return;
    }
    // Sessions left over from an earlier pause or run go first.
    SendQueued();
    if (!_appData.session)
        GetSession();
}

void AnalyticsManager::SessionEnd()
{
    if (!IsConsented()) {
        ForgetEverything();
        return;
    }
    if (!_appData.session)
        return;
    SessionData& session = *_appData.session;
    session.playtime = GetPlaytime(_sessionPlaytime);
    session.fps = GetFps();
    QVManager* manager = Framework();
    session.app_tracking_status =
        manager && manager->adsManager ? manager->adsManager->GetAppTrackingStatus() : std::string();
    session.push_notif_status =
        manager && manager->pushNotificationManager ? manager->pushNotificationManager->GetStatus() : std::string();
    if (!session.games.empty() && session.games.back().playtime == 0)
        session.games.back().playtime = GetPlaytime(_gamePlaytime);

    // On disk before the request leaves: a crash or a kill from here on loses nothing, and the key lets the
    // server drop the copy it may get twice.
    MutableQueue().Push(session.key, GetAppJson());
    LogDebug();
    _appData.session.reset();
    _gameD.reset();
    SendQueued();
}

void AnalyticsManager::ForgetEverything()
{
    _appData.session.reset();
    _gameD.reset();
    // The player refused analytics: what was recorded before goes too.
    if (!MutableQueue().Empty())
        MutableQueue().Clear();
}

void AnalyticsManager::OnGameStarted(int level)
{
    if (!IsConsented()) {
        ForgetEverything();
        return;
    }
    const double now = Now();
    if (_gameD && _appData.session)
        _appData.session->games[*_gameD].playtime = GetPlaytime(_gamePlaytime);
    SessionData& session = GetSession();
    GameData game;
    game.level = level;
    game.status = "START";
    session.games.push_back(game);
    _gameD = session.games.size() - 1;
    _gamePlaytime = now;
    ++session.nb_start;
    LogDebug();
}

void AnalyticsManager::OnGameFinished(bool win, float score)
{
    if (!IsConsented()) {
        ForgetEverything();
        return;
    }
    if (!_gameD || !_appData.session)
        return;
    SessionData& session = *_appData.session;
    GameData& game = session.games[*_gameD];
    game.score = score;
    game.playtime = GetPlaytime(_gamePlaytime);
    --session.nb_start;
    if (win) {
        game.status = "WIN";
        ++session.nb_win;
    } else {
        game.status = "LOSE";
        ++session.nb_lose;
    }
    _gameD.reset();
    LogDebug();
    SaveOpenSession();
}

void AnalyticsManager::CountEvent(const char* name)
{
    if (!IsConsented()) {
        ForgetEverything();
        return;
    }
    SessionData& session = GetSession();
    auto it = std::find_if(session.events.begin(), session.events.end(),
                           [name](const auto& event) { return event.first == name; });
    if (it != session.events.end())
        ++it->second;
    else
        session.events.emplace_back(name, 1);
    LogDebug();
}

void AnalyticsManager::InterstitialShow() { CountEvent("interstitial_show"); }
void AnalyticsManager::InterstitialClick() { CountEvent("interstitial_click"); }
void AnalyticsManager::RewardedShow() { CountEvent("rewarded_show"); }
void AnalyticsManager::RewardedClick() { CountEvent("rewarded_click"); }
void AnalyticsManager::BannerShow() { CountEvent("banner_show"); }
void AnalyticsManager::BannerClick() { CountEvent("banner_click"); }

int64_t AnalyticsManager::GetPlaytime(double t) const
{
    return std::llround((Now() - t) * 1000.0);
}

int AnalyticsManager::GetFps() const
{
    if (_fpsTime <= 0.0)
        return 0;
    // rint rounds in the default mode: to nearest, halves to the even neighbour.
    return static_cast<int>(std::rint(static_cast<double>(_fpsNb) / _fpsTime));
}

std::string AnalyticsManager::GetAppJson() const
{
    return Dump(ToJson(_appData));
}

std::string AnalyticsManager::GetSessionJson() const
{
    return Dump(ToJson(_appData.session));
}

void AnalyticsManager::LogDebug() const
{
    if (SHOW_DEBUG)
        Engine::Log::Info("DebugSession " + GetSessionJson());
}

AnalyticsQueue& AnalyticsManager::MutableQueue()
{
    if (!_queue)
        _queue = std::make_unique<AnalyticsQueue>(Engine::PreferenceStore::Instance().Folder());
    return *_queue;
}

const AnalyticsQueue& AnalyticsManager::Queue()
{
    return MutableQueue();
}

std::string AnalyticsManager::SnapshotJson() const
{
    AppData app = _appData;
    if (!app.session)
        return Dump(ToJson(app));
    SessionData& session = *app.session;
    session.playtime = GetPlaytime(_sessionPlaytime);
    session.fps = GetFps();
    QVManager* manager = Framework();
    session.app_tracking_status =
        manager && manager->adsManager ? manager->adsManager->GetAppTrackingStatus() : std::string();
    session.push_notif_status =
        manager && manager->pushNotificationManager ? manager->pushNotificationManager->GetStatus() : std::string();
    if (_gameD)
        session.games[*_gameD].playtime = GetPlaytime(_gamePlaytime);
    return Dump(ToJson(app));
}

void AnalyticsManager::SaveOpenSession()
{
    if (!_appData.session)
        return;
    // Same key: the copy from the previous level end is replaced, and the end of the session replaces this one.
    MutableQueue().Push(_appData.session->key, SnapshotJson());
}

void AnalyticsManager::SendQueued()
{
    if (!IsConsented()) {
        ForgetEverything();
        return;
    }
    if (!_sending.empty() && _request)
        return;
    _sending.clear();
    AnalyticsQueue& queue = MutableQueue();
    // The open session's copy is only a safeguard against a crash; it is sent once the session ends.
    const std::string open = _appData.session ? _appData.session->key : std::string();
    const auto& entries = queue.Entries();
    const auto oldest =
        std::find_if(entries.begin(), entries.end(), [&](const AnalyticsQueue::Entry& e) { return e.key != open; });
    if (oldest == entries.end())
        return;
    RequestManager* requests = Requests();
    if (!requests)
        return;
    // Without a server address or a connection the sessions wait in the queue for a later try.
    const std::string url = requests->GetUrlEmpty(SESSION_PATH);
    if (url.empty() || Engine::Device::Reachability() == Engine::NetworkReachability::NotReachable)
        return;
    Engine::HttpRequestOptions options;
    options.method = Engine::HttpMethod::Post;
    options.url = url;
    options.timeoutSeconds = requests->timeoutSeconds;
    options.headers.emplace_back("Content-Type", "application/json");
    options.body = oldest->body;
    _sending = oldest->key;
    Engine::Log::Info("[REQUEST][POST] " + url + " = " + oldest->body);
    _request = Engine::WebRequest::Send(std::move(options));
    // A transport that fails at once has answered already.
    CheckSending();
}

void AnalyticsManager::CheckSending()
{
    if (!_request || !_request->IsDone())
        return;
    const std::shared_ptr<Engine::WebRequest> request = std::move(_request);
    _request.reset();
    const std::string key = _sending;
    if (!request->Succeeded()) {
        const std::string error =
            !request->Error().empty() ? request->Error() : "HTTP " + std::to_string(request->ResponseCode());
        Engine::Log::Warning("[REQUEST][WebRequest][ERROR] " + request->Options().url + " " + error);
    }
    OnSessionPosted(key, request->Succeeded());
}

void AnalyticsManager::WaitForSending()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(QUIT_WAIT_SECONDS);
    while (_request) {
        Engine::WebRequest::PollAll();
        CheckSending();
        if (!_request || std::chrono::steady_clock::now() >= deadline)
            break;
        // Lets the transfer's thread and the server run instead of spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void AnalyticsManager::OnSessionPosted(const std::string& key, bool accepted)
{
    if (_sending == key)
        _sending.clear();
    // A refused or lost session stays queued and goes again at the next session start or end.
    if (!accepted)
        return;
    MutableQueue().Remove(key);
    SendQueued();
}

} // namespace Quorvel::GameUtils
