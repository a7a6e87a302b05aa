#pragma once

#include "game/services/AnalyticsQueue.h"
#include "game/services/BaseManager.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Engine {
class WebRequest;
}

namespace Quorvel::GameUtils {

class RequestManager;

/// Records one play session (device and game, level results, ad events, play time, frame rate) and posts it
/// to the statistics server when the application goes to the background or quits; a new session begins on
/// return. Sessions the server has not accepted wait in an on-disk queue and are sent again, oldest first,
/// at the next session start or end. The open session is copied into that queue at every level end, so a
/// crash or a kill loses at most the level being played. Nothing is recorded or sent while the player
/// refuses analytics.
class AnalyticsManager final : public BaseManager {
    QV_COMPONENT(AnalyticsManager, BaseManager)
public:
    /// One level attempt of the session.
    struct GameData {
        int level = 0;
        float score = 0.0f;
        std::string status = "START"; // "START", then "WIN" or "LOSE"
        int64_t playtime = 0;          // milliseconds of game time, 0 while running
    };

    /// The session in progress.
    struct SessionData {
        std::string key;       // random version-4 GUID, lower-case with hyphens
        int nb_start = 0;      // level starts not finished yet
        int nb_win = 0;
        int nb_lose = 0;
        int64_t playtime = 0;  // milliseconds of game time, set when the session ends
        int fps = 0;           // set when the session ends
        std::string app_tracking_status;
        std::string push_notif_status;
        std::vector<std::pair<std::string, int>> events; // in the order first counted
        std::vector<GameData> games;
    };

    /// The record that is sent: the device, the game, and the session (none between sessions).
    struct AppData {
        std::string device_key;
        int device_platform = 2;
        std::string device_advertising_id;
        std::string device_model;
        std::string device_os_version;
        int device_memory_size = 0;         // megabytes
        int device_processor_count = 0;
        int device_processor_frequency = 0; // MHz
        std::string device_processor_type;
        std::string game_key;
        std::string game_version;
        std::string game_ab_testing;
        std::string sdk_version;
        std::optional<SessionData> session;
    };

    /// When set, every change of the session record is logged.
    static inline bool SHOW_DEBUG = false;
    /// The statistics server's path for session records.
    static constexpr const char* SESSION_PATH = "analytics/session";
    /// Real seconds the quit step waits at most for the answer to a session on its way.
    static inline double QUIT_WAIT_SECONDS = 1.5;

    void OnGameStarted(int level);
    /// Ignored when no level entry is in progress. Copies the open session into the queue.
    void OnGameFinished(bool win, float score);

    void InterstitialShow();
    void InterstitialClick();
    void RewardedShow();
    void RewardedClick();
    void BannerShow();
    void BannerClick();

    /// Begins a session unless one is open.
    void SessionStart();
    /// Closes the session and sends it (nothing happens without a session).
    void SessionEnd();
    /// The open session, created when there is none.
    SessionData& GetSession();
    /// Milliseconds of game time since `t` (seconds of game time).
    int64_t GetPlaytime(double t) const;
    /// Frames per second of real time over every frame since the manager started, rounded half to even.
    int GetFps() const;
    /// The record as JSON text, members in the server's order, no indentation.
    std::string GetAppJson() const;
    /// The session alone as JSON text ("null" between sessions).
    std::string GetSessionJson() const;

    const AppData& GetAppData() const { return _appData; }
    bool HasSession() const { return _appData.session.has_value(); }
    /// The sessions waiting to be accepted by the server.
    const AnalyticsQueue& Queue();
    /// A queued session is being sent right now.
    bool IsSending() const { return !_sending.empty(); }

    /// A random version-4 GUID, 36 characters, lower-case hexadecimal with hyphens.
    static std::string NewGuid();

protected:
    void OnStart() override;
    void OnUpdate(float dt) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    /// Fills the device and game members.
    void FillAppData();
    /// Whether the player lets the game record and send analytics.
    bool IsConsented() const;
    /// The player refused analytics: drops the session, the entry in progress and every queued session.
    void ForgetEverything();
    /// Adds 1 to the named event's count.
    void CountEvent(const char* name);
    void LogDebug() const;
    AnalyticsQueue& MutableQueue();
    /// The record with the open session as it would be sent if the session ended now (the session untouched).
    std::string SnapshotJson() const;
    /// Writes the open session's current record into the queue, replacing its earlier copy.
    void SaveOpenSession();
    /// Sends the oldest queued session other than the open one, unless one is already on its way; each
    /// accepted one sends the next.
    void SendQueued();
    /// Hands the answer to the session on its way to OnSessionPosted once it has come.
    void CheckSending();
    /// Polls the transfers for at most QUIT_WAIT_SECONDS of real time until no session is on its way.
    void WaitForSending();
    void OnSessionPosted(const std::string& key, bool accepted);
    RequestManager* Requests() const;

    bool _onStart = false;
    AppData _appData;
    std::optional<size_t> _gameD; // index of the entry in progress in the session's games
    double _gamePlaytime = 0.0;    // game time at which that entry started
    double _sessionPlaytime = 0.0; // game time at which the session was created
    double _fpsTime = 0.0;         // real seconds over all frames since the manager started
    int32_t _fpsNb = 0;            // frames since the manager started

    std::unique_ptr<AnalyticsQueue> _queue; // opened on first use, in the preference store's folder
    std::string _sending;                   // key of the queued session in flight, empty when none
    // Posted here rather than through the request manager: the quit step must be able to poll for its answer.
    std::shared_ptr<Engine::WebRequest> _request;
};

} // namespace Quorvel::GameUtils
