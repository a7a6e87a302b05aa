/*
 * Checks end to end, over loopback HTTP, how play sessions are recorded, kept on disk and
 * delivered to a statistics server. The tests drive the framework frame by frame through level
 * starts, finishes, ad events, pauses and quits, then compare the open session's JSON, the queue
 * file and the records the in-process server stored. Server state is shared between threads and
 * guarded by a mutex. A relaunch is played by resetting the engine, relaunching the preferences
 * and building again, so an old session can then come only from disk. Address, consent and server
 * mode must be set before the step that opens or ends a session, since sending starts there.
 */
#include "game/services/FrameworkFixture.h"
#include "support/ClosedLoopbackPort.h"
#include "support/LoopbackHttpServer.h"
#include "support/LoopbackWait.h"

#include "game/services/AnalyticsManager.h"
#include "game/services/AnalyticsQueue.h"
#include "game/services/RequestManager.h"

#include "engine/platform/os/Device.h"
#include "engine/platform/os/FileSystem.h"
#include "engine/platform/os/WebRequest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace Quorvel::GameUtils;
using ServicesTesting::BuildFramework;
using ServicesTesting::ServicesTest;
using Json = nlohmann::ordered_json;

namespace {

/// The statistics server as far as the game can tell: takes session records, stores each key once (a copy
/// sent again is dropped), and can be made to fail or to answer late.
class StatisticsServer {
public:
    // Accept and Slow both store the record; they differ in when the answer leaves. Fail answers
    // 500 and stores nothing.
    enum class Mode { Accept, Fail, Slow };

    StatisticsServer()
    {
        // The handler captures this, so the object has to stay where it was built for as long as
        // the HTTP server runs.
        _http.SetHandler([this](const LoopbackHttpServer::Request& request) { return Handle(request); });
    }

    // Ends in "/v" because the game appends "6/analytics/session" directly to the configured
    // address: the request target becomes "/v6/analytics/session", which Handle insists on.
    std::string BaseUrl() const { return _http.Url("/v"); }
    void SetMode(Mode mode, int delayMs = 0)
    {
        // Mode and delay change under one lock, so a request handled meanwhile sees either the old
        // pair or the new one, not a mixture.
        std::lock_guard lock(_mutex);
        _mode = mode;
        _delayMs = delayMs;
    }
    /// Every request, duplicates and refused ones included.
    std::vector<LoopbackHttpServer::Request> Received() const { return _http.Requests(); }
    // Counted by the HTTP server and not by Handle, so a request answered with 500 raises this
    // number while Stored and Duplicates stay as they were.
    size_t ReceivedCount() const { return _http.RequestCount(); }
    /// The stored records, one per session key, in the order they first arrived.
    std::vector<Json> Stored() const
    {
        // Returns a copy made under the lock, so a test can read it while further requests arrive.
        // References into the result die with that copy.
        std::lock_guard lock(_mutex);
        return _stored;
    }
    // Takes no lock itself: Stored locks, and std::mutex cannot be locked twice by the same
    // thread.
    std::vector<std::string> StoredKeys() const
    {
        std::vector<std::string> keys;
        for (const Json& record : Stored())
            keys.push_back(record["session"]["key"].get<std::string>());
        return keys;
    }
    int Duplicates() const
    {
        std::lock_guard lock(_mutex);
        return _duplicates;
    }

private:
    LoopbackHttpServer::Reply Handle(const LoopbackHttpServer::Request& request)
    {
        std::lock_guard lock(_mutex);
        // Decided before the body is looked at, so a failing server neither stores a record nor
        // remembers its key. A later retry therefore counts as new and not as a duplicate.
        if (_mode == Mode::Fail)
            return {500, "{\"error\":\"unavailable\"}", 0};
        // With exceptions turned off, broken text gives a discarded value, which the next check
        // refuses with 400 instead of throwing out of the handler.
        const Json record = Json::parse(request.body, nullptr, false);
        // The order of the tests matters: the record must have parsed, and "session" must exist
        // and be an object, before anything is looked up inside it.
        if (request.method != "POST" || request.target != "/v6/analytics/session" || record.is_discarded() ||
            !record.contains("session") || !record["session"].is_object() || !record["session"]["key"].is_string())
            return {400, "{\"error\":\"bad record\"}", 0};
        const std::string key = record["session"]["key"].get<std::string>();
        // insert reports false in second when the key is already there. The first copy stays as it
        // was and a later one only raises the counter, even if its contents differ.
        if (_keys.insert(key).second)
            _stored.push_back(record);
        else
            ++_duplicates;
        // The record is stored before the delayed answer goes out. A client that gives up after
        // 0.5 s on a 2000 ms delay has thus delivered its session without learning so, and its
        // retry shows up in Duplicates. The delay is fixed here, so a later SetMode does not
        // shorten an answer already made.
        return {200, "{}", _mode == Mode::Slow ? _delayMs : 0};
    }

    mutable std::mutex _mutex;
    Mode _mode = Mode::Accept;
    int _delayMs = 0;
    std::vector<Json> _stored;
    // Kept beside the records because the set answers whether a key is known, while _stored
    // preserves the order of arrival that the tests compare.
    std::set<std::string> _keys;
    int _duplicates = 0;
    LoopbackHttpServer _http; // last: its thread stops before the state it uses goes
};

/// An address where nothing listens, held for the whole run.
std::string ClosedBaseUrl()
{
    static const ClosedLoopbackPort closed;
    return closed.Url("/v");
}

// Json is the ordered variant, so the names come out in the order they stand in the text.
// Comparing them with a list checks the order of the members as well as their presence.
std::vector<std::string> MemberNames(const Json& object)
{
    std::vector<std::string> names;
    for (auto it = object.begin(); it != object.end(); ++it)
        names.push_back(it.key());
    return names;
}

std::string QueueFile(const std::string& folder)
{
    return folder + "/" + AnalyticsQueue::FILE_NAME;
}

/// The session keys in the queue file, oldest first (empty when there is no file).
std::vector<std::string> KeysOnDisk(const std::string& folder)
{
    std::string text;
    std::vector<std::string> keys;
    // A file that is absent and one that cannot be read both give an empty list; tests that must
    // tell the file is gone ask for its existence separately.
    if (!Engine::FileSystem::Exists(QueueFile(folder)) || !Engine::FileSystem::ReadFile(QueueFile(folder), text))
        return keys;
    std::vector<AnalyticsQueue::Entry> entries;
    std::string error;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. The parser's message is added to the failure.
    EXPECT_TRUE(AnalyticsQueue::Parse(text, entries, error)) << error;
    for (const AnalyticsQueue::Entry& entry : entries)
        keys.push_back(entry.key);
    return keys;
}

// Base for the tests that need a running game. The constructor points the game at the loopback
// server. A test then adjusts config or server and calls Build, or Create when it has to act
// before the start steps. The usual order afterwards is to record, Pause to end the session, and
// StepUntil the outcome is known.
class AnalyticsTest : public ServicesTest {
protected:
    AnalyticsTest()
    {
        // Loopback needs no network interface; the reachability test of the game must not stop it.
        Engine::Device::ForceReachability(Engine::NetworkReachability::ReachableViaLocalArea);
        // The default for each test. Tests about recording alone replace it with an empty address,
        // so that nothing leaves and ended sessions stay in the queue.
        config->URL_PROD = server.BaseUrl();
        // Short: a slow server's answer does not come within it, and quitting tests stay quick.
        AnalyticsManager::QUIT_WAIT_SECONDS = 0.2;
    }
    ~AnalyticsTest() override
    {
        // Reachability and the analytics settings are static and outlive the fixture, so they are
        // put back here; otherwise a test that forces the device offline or shortens the wait
        // would change the tests after it.
        Engine::Device::ForceReachability(std::nullopt);
        AnalyticsManager::SHOW_DEBUG = false;
        AnalyticsManager::QUIT_WAIT_SECONDS = quitWaitSeconds;
    }

    /// The framework with the request and analytics managers, created; their start steps run at the next frame.
    void Create()
    {
        framework = BuildFramework(config, [](Engine::GameObject& root) {
            Engine::GameObject::Create("RequestManager", &root.GetTransform())->AddComponent<RequestManager>();
            Engine::GameObject::Create("AnalyticsManager", &root.GetTransform())->AddComponent<AnalyticsManager>();
        });
        ASSERT_NE(framework, nullptr);
        // Fetched again on each call. Tests that reset the engine and build a second time go on
        // with the new managers, and pointers copied from the earlier launch must not be used.
        analytics = framework->analyticsManager.Get();
        requests = framework->requestManager.Get();
        ASSERT_NE(analytics, nullptr);
        ASSERT_NE(requests, nullptr);
    }
    /// Created and run up to and including the start steps.
    void Build()
    {
        Create();
        scene.Step();
    }

    /// Steps frames until `done` holds (false after 10 s).
    bool StepUntil(const std::function<bool()>& done)
    {
        // How many frames this steps depends on how soon the answer arrives. Exact playtimes are
        // therefore checked only for time recorded before such a wait.
        return WaitForLoopback(done, [this] { scene.Step(); });
    }
    /// No session on its way and no answer waiting to be handed out.
    bool Settled() const { return !analytics->IsSending() && requests->PendingCount() == 0; }
    // Settled also holds after a failed try, when the session is back to waiting. An empty queue
    // is what tells success from failure, so a test that expects a failure must wait for Settled;
    // waiting for Delivered would run into the time limit.
    bool Delivered() { return Settled() && analytics->Queue().Empty(); }

    // The step after the change is part of the session: one that began in frame 1 and is paused in
    // frame 92 reports 91 frames of playtime. On return the session has ended and its sending may
    // have begun, but the answer need not be there.
    void Pause()
    {
        Engine::Application::Instance().SetPaused(true);
        scene.Step();
    }
    // On return a new session is open if consent allows it, so SessionKey gives the new key. The
    // same step also starts sending what the queue still holds.
    void Resume()
    {
        Engine::Application::Instance().SetPaused(false);
        scene.Step();
    }
    std::string SessionKey() { return analytics->GetSession().key; }
    Json Session() const { return Json::parse(analytics->GetSessionJson()); }

    // Member initialisers run before the constructor body, so this holds the value from before the
    // body sets 0.2, and the destructor can give it back.
    const double quitWaitSeconds = AnalyticsManager::QUIT_WAIT_SECONDS;
    StatisticsServer server;
    std::shared_ptr<QVConfig> config = std::make_shared<QVConfig>();
    QVManager* framework = nullptr;
    AnalyticsManager* analytics = nullptr;
    RequestManager* requests = nullptr;
};

// Follows one session from the first frame to the stored record and checks names, order, types and
// values of the members, so a change to the wire format shows up here.
TEST_F(AnalyticsTest, SessionRecordReachesTheServerMemberByMember)
{
    Build();
    const std::string key = SessionKey();
    // Level 3 won after one second, level 4 abandoned and still running when the game goes to the background.
    framework->OnGameStarted(3);
    // 60 frames of 1/60 s make the 1000 ms expected as the playtime of level 3.
    scene.StepFrames(60);
    framework->OnGameFinished(true, 0.0f);
    framework->OnGameStarted(4);
    analytics->InterstitialShow();
    analytics->InterstitialShow();
    analytics->BannerShow();
    scene.StepFrames(30);
    Pause(); // frame 92: the session began in frame 1, level 4 in frame 61
    EXPECT_FALSE(analytics->HasSession());
    ASSERT_TRUE(StepUntil([&] { return Delivered(); }));

    const std::vector<LoopbackHttpServer::Request> received = server.Received();
    // The finish of level 3 did not send anything by itself: one request leaves, at the pause.
    ASSERT_EQ(received.size(), 1u);
    const LoopbackHttpServer::Request& post = received[0];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/v6/analytics/session");
    bool jsonHeader = false;
    // Collected over all headers with |=, so the place of the header among the others does not
    // matter, but its spelling does.
    for (const auto& [name, value] : post.headers)
        jsonHeader |= name == "Content-Type" && value == "application/json";
    EXPECT_TRUE(jsonHeader);
    EXPECT_TRUE(log.Contains("[REQUEST][POST] " + server.BaseUrl() + "6/analytics/session = " + post.body));

    const Json app = Json::parse(post.body);
    EXPECT_EQ(MemberNames(app),
              (std::vector<std::string>{"device_key", "device_platform", "device_advertising_id", "device_model",
                                        "device_os_version", "device_memory_size", "device_processor_count",
                                        "device_processor_frequency", "device_processor_type", "game_key",
                                        "game_version", "game_ab_testing", "sdk_version", "session"}));
    const std::string deviceKey = Engine::Device::UniqueIdentifier(prefs.Folder());
    EXPECT_EQ(app["device_key"], deviceKey);
    EXPECT_FALSE(deviceKey.empty());
    // The type is checked apart from the value because the JSON library compares numbers across
    // types: 2.0 would also equal 2. The other integer checks below are there for the same reason.
    EXPECT_TRUE(app["device_platform"].is_number_integer());
    EXPECT_EQ(app["device_platform"], 2);
    EXPECT_EQ(app["device_advertising_id"], deviceKey);
    EXPECT_EQ(app["device_model"], Engine::Device::Model());
    EXPECT_EQ(app["device_os_version"], Engine::Device::OperatingSystem());
    EXPECT_TRUE(app["device_memory_size"].is_number_integer());
    EXPECT_EQ(app["device_memory_size"], Engine::Device::SystemMemoryMegabytes());
    EXPECT_EQ(app["device_processor_count"], Engine::Device::ProcessorCount());
    EXPECT_TRUE(app["device_processor_frequency"].is_number_integer());
    EXPECT_EQ(app["device_processor_type"], Engine::Device::ProcessorType());
    EXPECT_EQ(app["game_key"], config->gameQvId);
    EXPECT_EQ(app["game_version"], config->gameVersion);
    EXPECT_EQ(app["game_ab_testing"], framework->abTestingManager->GetPlayerSample());
    EXPECT_EQ(app["sdk_version"], "1.13.0");

    const Json& session = app["session"];
    ASSERT_TRUE(session.is_object());
    EXPECT_EQ(MemberNames(session),
              (std::vector<std::string>{"key", "nb_start", "nb_win", "nb_lose", "playtime", "fps",
                                        "app_tracking_status", "push_notif_status", "events", "games"}));
    EXPECT_EQ(session["key"], key);
    // The fixed 4 and the [89ab] position are the version and variant marks of a random UUID.
    EXPECT_TRUE(std::regex_match(key, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << key;
    EXPECT_EQ(session["nb_start"], 1); // level 4 never finished
    EXPECT_EQ(session["nb_win"], 1);
    EXPECT_EQ(session["nb_lose"], 0);
    EXPECT_TRUE(session["playtime"].is_number_integer());
    // 91/60 s is 1516.67 ms, so the value is rounded to the nearest millisecond; cutting it off
    // would give 1516.
    EXPECT_EQ(session["playtime"], 1517); // 91 frames of 1/60 s
    EXPECT_TRUE(session["fps"].is_number_integer());
    EXPECT_EQ(session["fps"], 60);
    EXPECT_EQ(session["app_tracking_status"], "");
    EXPECT_EQ(session["push_notif_status"], "");
    // Events that were not counted are absent, not written as zero. Comparing ordered objects also
    // compares the order of their members.
    EXPECT_EQ(session["events"], Json::parse(R"({"interstitial_show":2,"banner_show":1})"));

    const Json& games = session["games"];
    ASSERT_TRUE(games.is_array());
    ASSERT_EQ(games.size(), 2u);
    for (const Json& game : games) {
        EXPECT_EQ(MemberNames(game), (std::vector<std::string>{"level", "score", "status", "playtime"}));
        EXPECT_TRUE(game["level"].is_number_integer());
        // The score has to be written as a decimal number even when it is 0, so that its type does
        // not change with its value.
        EXPECT_TRUE(game["score"].is_number_float());
        EXPECT_TRUE(game["playtime"].is_number_integer());
    }
    EXPECT_EQ(games[0]["level"], 3);
    EXPECT_EQ(games[0]["score"], 0.0);
    EXPECT_EQ(games[0]["status"], "WIN");
    EXPECT_EQ(games[0]["playtime"], 1000);
    EXPECT_EQ(games[1]["level"], 4);
    // A level still running at the pause keeps its START status, and its playtime runs up to the
    // session's end.
    EXPECT_EQ(games[1]["status"], "START");
    EXPECT_EQ(games[1]["playtime"], 517); // from its start to the pause: 31 frames

    // Once the last session is delivered the queue file itself is gone, not just emptied.
    EXPECT_FALSE(Engine::FileSystem::Exists(QueueFile(prefs.Folder())));
}

// Each pause closes one session and each resume opens one with a new key. Three sessions end here,
// the last two without a wait in between, and they must still arrive in the order they were
// recorded.
TEST_F(AnalyticsTest, PauseSendsResumeOpensANewSessionAndASecondPauseFindsNone)
{
    // Create without a step stops before the start steps, which is the only moment to see that
    // initialising opens no session.
    Create();
    // The "not paused" every component hears while it initialises has come and gone: it opened nothing.
    EXPECT_FALSE(analytics->HasSession());
    scene.Step();
    ASSERT_TRUE(analytics->HasSession());
    const std::string first = SessionKey();

    Pause();
    analytics->SessionEnd(); // a second pause: no session, nothing sent
    ASSERT_TRUE(StepUntil([&] { return Delivered(); }));
    EXPECT_EQ(server.ReceivedCount(), 1u);

    Resume();
    ASSERT_TRUE(analytics->HasSession());
    const std::string second = SessionKey();
    EXPECT_NE(second, first);
    framework->OnGameStarted(7);
    Pause();
    // A level entry stays with the session it started in: its finish after the resume finds no entry.
    Resume();
    const std::string third = SessionKey();
    EXPECT_NE(third, second);
    // Level 7 was started in the second session. Its finish must neither count as a win in the
    // third nor add an entry there; the second record still shows it as START.
    analytics->OnGameFinished(true, 0.0f);
    EXPECT_EQ(Session()["nb_win"], 0);
    EXPECT_TRUE(Session()["games"].empty());

    Pause();
    ASSERT_TRUE(StepUntil([&] { return Delivered(); }));
    EXPECT_EQ(server.StoredKeys(), (std::vector<std::string>{first, second, third}));
    EXPECT_EQ(server.Stored()[1]["session"]["games"][0]["status"], "START");
    EXPECT_EQ(server.Stored()[1]["session"]["nb_start"], 1);
    EXPECT_EQ(server.ReceivedCount(), 3u);
}

// Uses no server: the open session is read as JSON after each change. nb_start counts starts not
// yet finished, so it rises with a start and falls again when that level is won or lost.
TEST_F(AnalyticsTest, LevelEntriesFollowStartsAndFinishes)
{
    config->URL_PROD = "";
    Build();
    analytics->OnGameStarted(1);
    scene.StepFrames(12);
    analytics->OnGameStarted(2); // the first one is left running
    Json session = Session();
    EXPECT_EQ(session["nb_start"], 2);
    EXPECT_EQ(session["games"][0]["status"], "START");
    // 12 frames of 1/60 s are 200 ms for level 1, while level 2 started in the current frame and
    // has 0.
    EXPECT_EQ(session["games"][0]["playtime"], 200);
    EXPECT_EQ(session["games"][1]["playtime"], 0);

    scene.StepFrames(6);
    // The finish goes to the level started last. Level 2 becomes LOSE after 6 frames, or 100 ms,
    // and nb_start drops from 2 to 1 because level 1 is still open.
    analytics->OnGameFinished(false, 0.1f);
    session = Session();
    EXPECT_EQ(session["nb_start"], 1);
    EXPECT_EQ(session["nb_lose"], 1);
    EXPECT_EQ(session["games"][1]["status"], "LOSE");
    EXPECT_EQ(session["games"][1]["playtime"], 100);
    // The score is written in its short decimal form.
    EXPECT_NE(analytics->GetSessionJson().find("\"score\":0.1,"), std::string::npos) << analytics->GetSessionJson();

    // A finish without a start in progress changes nothing.
    const std::string before = analytics->GetSessionJson();
    // Level 1 still has the status START, yet the finish does not fall back to it: once the latest
    // level is finished, nothing counts as in progress until the next start.
    analytics->OnGameFinished(true, 5.0f);
    EXPECT_EQ(analytics->GetSessionJson(), before);

    analytics->OnGameStarted(3);
    analytics->OnGameFinished(true, 2.5f);
    session = Session();
    EXPECT_EQ(session["nb_start"], 1);
    EXPECT_EQ(session["nb_win"], 1);
    EXPECT_EQ(session["games"][2]["score"], 2.5);
    EXPECT_EQ(session["games"][2]["status"], "WIN");
    EXPECT_EQ(session["games"].size(), 3u);
}

// Calls each ad method a different number of times, from 1 to 6, so two events swapped or counted
// under one name cannot give matching numbers.
TEST_F(AnalyticsTest, EachAdEventCountsUnderItsName)
{
    config->URL_PROD = "";
    Build();
    struct Case {
        std::function<void(AnalyticsManager&)> count;
        const char* name;
    };
    const Case cases[] = {
        {[](AnalyticsManager& a) { a.InterstitialShow(); }, "interstitial_show"},
        {[](AnalyticsManager& a) { a.InterstitialClick(); }, "interstitial_click"},
        {[](AnalyticsManager& a) { a.RewardedShow(); }, "rewarded_show"},
        {[](AnalyticsManager& a) { a.RewardedClick(); }, "rewarded_click"},
        {[](AnalyticsManager& a) { a.BannerShow(); }, "banner_show"},
        {[](AnalyticsManager& a) { a.BannerClick(); }, "banner_click"},
    };
    int times = 1; // the n-th event is counted n times
    for (const Case& c : cases) {
        for (int i = 0; i < times; ++i)
            c.count(*analytics);
        ++times;
    }
    const Json events = Session()["events"];
    ASSERT_EQ(events.size(), 6u);
    // Walks the cases in the same order as before, so the expected count starts at 1 again and
    // rises with each name.
    times = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(events[c.name].is_number_integer());
        EXPECT_EQ(events[c.name], times++);
    }

    // An event without a session opens one.
    Pause();
    EXPECT_FALSE(analytics->HasSession());
    // The application is still paused here, so the event alone opens the session, and its counts
    // start afresh: the six earlier events are not carried over.
    analytics->RewardedClick();
    ASSERT_TRUE(analytics->HasSession());
    EXPECT_EQ(Session()["events"], Json::parse(R"({"rewarded_click":1})"));
}

// Frame rate is the number of frames divided by their total real time. The cases are chosen so
// that rounding halves up would fail: 2.5 has to give 2, while 3.5 gives 4.
TEST_F(AnalyticsTest, FrameRateAveragesEveryFrameAndRoundsHalvesToEven)
{
    struct Case {
        std::vector<double> frames; // real seconds of each frame, the start frame first
        int fps;                    // after those frames
        int fpsNextSession;         // after a pause frame and a resume frame of 0.5 s each
    };
    const Case cases[] = {
        {{0.5, 0.5, 0.5, 0.25, 0.25}, 2, 2},                  // 5 frames in 2 s: 2.5; then 7 in 3 s
        {{0.5, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25}, 4, 3},    // 3.5; then 9 in 3 s
        {{0.25, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5, 0.5}, 3, 2}, // 8 in 3 s: 2.67; then 10 in 4 s: 2.5
    };
    config->URL_PROD = "";
    for (const Case& c : cases) {
        // Starts the next case from a fresh engine, so the frames of the previous case do not
        // enter its average.
        Engine::Application::Instance().ResetEngine();
        Create();
        for (double frame : c.frames)
            scene.Step(frame);
        EXPECT_EQ(analytics->GetFps(), c.fps);
        // The average spans sessions: a new session goes on from the same counters.
        Engine::Application::Instance().SetPaused(true);
        // The pause frame and the resume frame both count. The first case goes from 5 frames in 2
        // s to 7 in 3 s, which is 2.33 and rounds to 2.
        scene.Step(0.5);
        Engine::Application::Instance().SetPaused(false);
        scene.Step(0.5);
        ASSERT_TRUE(analytics->HasSession());
        EXPECT_EQ(analytics->GetFps(), c.fpsNextSession);
    }
}

TEST_F(AnalyticsTest, DebugModeLogsTheSessionAfterEveryChange)
{
    config->URL_PROD = "";
    // Set before Build, because the first expected line is written when the session is created in
    // the start step.
    AnalyticsManager::SHOW_DEBUG = true;
    Build(); // session created: 1
    const std::string key = SessionKey();
    analytics->OnGameStarted(2);          // 2
    analytics->OnGameFinished(true, 0.0f); // 3
    analytics->BannerClick();             // 4
    Pause();                              // sent: 5
    std::vector<std::string> lines;
    // rfind with position 0 matches only at the start of the text. The prefix "DebugSession " is
    // 13 characters long, so substr(13) leaves the bare JSON.
    for (const Engine::LogCapture::Line& line : log.Lines())
        if (line.text.rfind("DebugSession ", 0) == 0)
            lines.push_back(line.text.substr(13));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(Json::parse(lines[0])["key"], key);
    EXPECT_EQ(Json::parse(lines[1])["nb_start"], 1);
    EXPECT_EQ(Json::parse(lines[2])["nb_win"], 1);
    EXPECT_EQ(Json::parse(lines[3])["events"]["banner_click"], 1);
    EXPECT_EQ(Json::parse(lines[4])["fps"], 60);
}

// The ways a first try can go wrong, ordered by how far it gets: the first two stop before any
// request is made, the third finds nobody listening, and the last two reach the server.
enum class Failure { NotConfigured, Offline, ServerDown, ServerError, ServerTooSlow };

// One failure with what the server should have seen of the first try. firstTryStored implies
// firstTryReceived, and it decides whether the retry is a duplicate.
struct FailureCase {
    const char* name;
    Failure failure;
    bool firstTryReceived; // the first try reached the server
    bool firstTryStored;   // ... which stored it, although the game never learnt so
};

// GoogleTest finds this overload by the parameter's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class AnalyticsFailureTest : public AnalyticsTest, public ::testing::WithParamInterface<FailureCase> {};

// Whatever the cause, a session that could not be confirmed must stay in the queue and on disk, go
// out at the next session start, and end up stored once.
TEST_P(AnalyticsFailureTest, FailedSessionIsKeptAndDeliveredOnceLater)
{
    const FailureCase& c = GetParam();
    switch (c.failure) {
    case Failure::NotConfigured: config->URL_PROD = ""; break;
    case Failure::Offline: Engine::Device::ForceReachability(Engine::NetworkReachability::NotReachable); break;
    case Failure::ServerDown: config->URL_PROD = ClosedBaseUrl(); break;
    case Failure::ServerError: server.SetMode(StatisticsServer::Mode::Fail); break;
    case Failure::ServerTooSlow: server.SetMode(StatisticsServer::Mode::Slow, 2000); break;
    }
    Build();
    // Has to wait until after Build, as the request manager does not exist before. The 0.5 s limit
    // lies well under the server's 2000 ms delay, so the request times out although the record was
    // stored.
    if (c.failure == Failure::ServerTooSlow)
        requests->timeoutSeconds = 0.5f;
    const std::string first = SessionKey();
    analytics->OnGameStarted(1);
    Pause();
    // Waits for Settled and not for Delivered, because the queue is expected to keep the session.
    ASSERT_TRUE(StepUntil([&] { return Settled(); }));
    EXPECT_EQ(server.ReceivedCount(), c.firstTryReceived ? 1u : 0u);
    EXPECT_EQ(analytics->Queue().Size(), 1u);
    EXPECT_EQ(KeysOnDisk(prefs.Folder()), std::vector<std::string>{first});
    const bool triedToSend = c.failure != Failure::NotConfigured && c.failure != Failure::Offline;
    // Checked in both directions: the log lines must appear when a request was made and must be
    // missing when none was. This reads the address that failed, so it has to come before the
    // address is changed below.
    EXPECT_EQ(log.Contains("[REQUEST][WebRequest][ERROR] " + config->URL_PROD + "6/analytics/session"), triedToSend);
    EXPECT_EQ(log.Contains("[REQUEST][POST]"), triedToSend);

    // The trouble is over: the next session start sends the kept one, the next end sends its own.
    config->URL_PROD = server.BaseUrl();
    Engine::Device::ForceReachability(Engine::NetworkReachability::ReachableViaLocalArea);
    server.SetMode(StatisticsServer::Mode::Accept);
    requests->timeoutSeconds = 10.0f;
    // All causes are cleared before this, since the session start in this step sends the kept
    // session at once.
    Resume();
    const std::string second = SessionKey();
    ASSERT_TRUE(StepUntil([&] { return Delivered(); }));
    // The second session is still open, so only the first one may have arrived by now.
    EXPECT_EQ(server.StoredKeys(), std::vector<std::string>{first});
    Pause();
    ASSERT_TRUE(StepUntil([&] { return Delivered(); }));

    EXPECT_EQ(server.StoredKeys(), (std::vector<std::string>{first, second}));
    // When the first try was stored but timed out, the server has seen the first key twice and
    // drops the retry. In the other cases the retry is the first copy it stores.
    EXPECT_EQ(server.Duplicates(), c.firstTryStored ? 1 : 0);
    EXPECT_EQ(server.Stored()[0]["session"]["games"][0]["level"], 1);
    EXPECT_FALSE(Engine::FileSystem::Exists(QueueFile(prefs.Folder())));
}

// Only the slow server stores the first try. The failing one receives it but refuses it, and the
// remaining cases do not reach the server at all. The last argument turns the case name into the
// test name.
INSTANTIATE_TEST_SUITE_P(Failures, AnalyticsFailureTest,
                         ::testing::Values(FailureCase{"NotConfigured", Failure::NotConfigured, false, false},
                                           FailureCase{"Offline", Failure::Offline, false, false},
                                           FailureCase{"ServerDown", Failure::ServerDown, false, false},
                                           FailureCase{"ServerError", Failure::ServerError, true, false},
                                           FailureCase{"ServerTooSlow", Failure::ServerTooSlow, true, true}),
                         [](const ::testing::TestParamInfo<FailureCase>& p) { return p.param.name; });

struct KillCase {
    const char* name;
    bool quitFirst; // the quit step runs before the process dies; otherwise it dies in the background
};

void PrintTo(const KillCase& c, std::ostream* os)
{
    *os << c.name;
}

class AnalyticsKillTest : public AnalyticsTest, public ::testing::WithParamInterface<KillCase> {};

// The queue file has to be written before the answer arrives, since a process can die while
// waiting for it. The second launch must send that session under its old key and open a new one of
// its own.
TEST_P(AnalyticsKillTest, SessionOfAKilledProgramIsSentByTheNextLaunch)
{
    // 1500 ms is far beyond the quit wait of 0.2 s, so the quit step gives up before the answer
    // comes and the session stays on disk.
    server.SetMode(StatisticsServer::Mode::Slow, 1500);
    Build();
    const std::string key = SessionKey();
    analytics->OnGameStarted(9);
    if (GetParam().quitFirst) {
        Engine::Application::Instance().Quit();
    } else {
        Pause();
        // The record reached the server, whose answer is still on its way when the process dies.
        ASSERT_TRUE(StepUntil([&] { return server.ReceivedCount() == 1; }));
    }
    // On disk before the answer came.
    EXPECT_EQ(KeysOnDisk(prefs.Folder()), std::vector<std::string>{key});
    Engine::Application::Instance().ResetEngine(); // the process is gone: nothing more runs, nothing answers

    prefs.Relaunch();
    server.SetMode(StatisticsServer::Mode::Accept);
    Build();
    ASSERT_TRUE(StepUntil([&] { return Delivered(); }));
    // Compares what was stored, not how often it was sent: in the pause case the server already
    // had the record, and the copy sent by the second launch changes nothing.
    EXPECT_EQ(server.StoredKeys(), std::vector<std::string>{key});
    EXPECT_EQ(server.Stored()[0]["session"]["games"][0]["level"], 9);
    EXPECT_TRUE(analytics->HasSession());
    EXPECT_NE(SessionKey(), key);
    EXPECT_FALSE(Engine::FileSystem::Exists(QueueFile(prefs.Folder())));
}

INSTANTIATE_TEST_SUITE_P(Kills, AnalyticsKillTest,
                         ::testing::Values(KillCase{"WhilePausedInTheBackground", false},
                                           KillCase{"RightAfterTheQuitStep", true}),
                         [](const ::testing::TestParamInfo<KillCase>& p) { return p.param.name; });

// An open session is written to disk at each level finish. A process killed without warning thus
// loses what came after the last finish, here the start of level 3.
TEST_F(AnalyticsTest, KilledProgramLosesOnlyTheLevelBeingPlayed)
{
    Build();
    const std::string key = SessionKey();
    framework->OnGameStarted(1);
    scene.StepFrames(30);
    framework->OnGameFinished(true, 0.0f);
    ASSERT_EQ(KeysOnDisk(prefs.Folder()), std::vector<std::string>{key});
    framework->OnGameStarted(2);
    scene.StepFrames(30);
    framework->OnGameFinished(false, 0.0f);
    // One copy of the session, brought up to date, and kept from the server while the session is open.
    EXPECT_EQ(KeysOnDisk(prefs.Folder()), std::vector<std::string>{key});
    EXPECT_EQ(analytics->Queue().Size(), 1u);
    framework->OnGameStarted(3);
    scene.StepFrames(30);
    // The queue already holds a copy of the session, but it must not be sent while the session is
    // open: the server keeps the first copy of a key and would drop the complete one later.
    EXPECT_FALSE(analytics->IsSending());
    EXPECT_EQ(server.ReceivedCount(), 0u);
    Engine::Application::Instance().ResetEngine(); // killed while playing level 3: no pause, no quit step

    prefs.Relaunch();
    Build();
    ASSERT_TRUE(StepUntil([&] { return Delivered(); }));
    EXPECT_EQ(server.StoredKeys(), std::vector<std::string>{key});
    // Copied into a value of its own, because Stored returns a temporary that is gone at the end
    // of this statement.
    const Json session = server.Stored()[0]["session"];
    EXPECT_EQ(session["nb_win"], 1);
    EXPECT_EQ(session["nb_lose"], 1);
    // The copy dates from the finish of level 2, when no level was open. The start of level 3 did
    // not reach the disk, so neither the count nor the list of games shows it.
    EXPECT_EQ(session["nb_start"], 0);
    ASSERT_EQ(session["games"].size(), 2u);
    EXPECT_EQ(session["games"][0]["level"], 1);
    EXPECT_EQ(session["games"][0]["status"], "WIN");
    EXPECT_EQ(session["games"][0]["playtime"], 500);
    EXPECT_EQ(session["games"][1]["level"], 2);
    EXPECT_EQ(session["games"][1]["status"], "LOSE");
    EXPECT_NE(SessionKey(), key);
}

// If the answer arrives during the quit wait, the session leaves the queue file before the process
// ends, and the next launch has nothing old to send.
TEST_F(AnalyticsTest, QuitAnsweredWithinTheWaitIsNotSentAgain)
{
    AnalyticsManager::QUIT_WAIT_SECONDS = 10.0; // ends as soon as the answer comes
    Build();
    const std::string first = SessionKey();
    framework->OnGameStarted(5);
    framework->OnGameFinished(true, 0.0f);
    // No frame is stepped afterwards: Quit itself has to wait for the answer, so both checks below
    // hold as soon as it returns.
    Engine::Application::Instance().Quit();
    EXPECT_EQ(server.ReceivedCount(), 1u);
    EXPECT_TRUE(KeysOnDisk(prefs.Folder()).empty());
    Engine::Application::Instance().ResetEngine();

    prefs.Relaunch();
    Build();
    const std::string second = SessionKey();
    Pause();
    ASSERT_TRUE(StepUntil([&] { return Delivered(); }));
    EXPECT_EQ(server.StoredKeys(), (std::vector<std::string>{first, second}));
    // One request per launch: the first session at the quit, the second at the pause.
    EXPECT_EQ(server.ReceivedCount(), 2u);
    EXPECT_EQ(server.Duplicates(), 0);
}

// The counterpart of the test before: with a 3000 ms delay and a wait of 0.2 s, the game quits
// without knowing that its session was stored, so it must keep the session and send it again.
TEST_F(AnalyticsTest, QuitAnsweredTooLateIsSentAgainAtTheNextLaunch)
{
    server.SetMode(StatisticsServer::Mode::Slow, 3000);
    Build();
    const std::string key = SessionKey();
    framework->OnGameStarted(6);
    framework->OnGameFinished(false, 0.0f);
    Engine::Application::Instance().Quit();
    EXPECT_EQ(KeysOnDisk(prefs.Folder()), std::vector<std::string>{key});
    // The server has it, but the answer is still on its way when the process goes.
    ASSERT_TRUE(WaitForLoopback([&] { return server.ReceivedCount() == 1; }, [] { Engine::WebRequest::PollAll(); }));
    Engine::Application::Instance().ResetEngine();

    prefs.Relaunch();
    server.SetMode(StatisticsServer::Mode::Accept);
    Build();
    ASSERT_TRUE(StepUntil([&] { return Delivered(); }));
    EXPECT_EQ(server.StoredKeys(), std::vector<std::string>{key});
    EXPECT_EQ(server.ReceivedCount(), 2u);
    EXPECT_EQ(server.Duplicates(), 1); // the key lets the server drop the second copy
    EXPECT_FALSE(Engine::FileSystem::Exists(QueueFile(prefs.Folder())));
}

// With consent refused, the actions that open, fill or end a session elsewhere in these tests must
// leave no session, request or file behind.
TEST_F(AnalyticsTest, RefusedConsentSendsAndKeepsNothing)
{
    Create();
    // Done between Create and the first step, since the start step would otherwise open a session.
    framework->dataManager->SetGdprAnalytics(false); // refused before the start step
    scene.Step();
    EXPECT_FALSE(analytics->HasSession());

    framework->OnGameStarted(2);
    analytics->InterstitialShow();
    framework->OnGameFinished(true, 0.0f);
    EXPECT_FALSE(analytics->HasSession());
    Pause();
    Resume();
    Engine::Application::Instance().Quit();
    EXPECT_EQ(Engine::WebRequest::InFlight(), 0u);
    EXPECT_EQ(server.ReceivedCount(), 0u);
    EXPECT_FALSE(log.Contains("[REQUEST]"));
    EXPECT_FALSE(Engine::FileSystem::Exists(QueueFile(prefs.Folder())));
}

// Refusing consent applies to sessions recorded earlier too: those waiting in the queue are
// deleted, not held back until consent returns.
TEST_F(AnalyticsTest, RefusingConsentForgetsSessionsKeptFromBefore)
{
    config->URL_PROD = "";
    Build();
    // With no address configured, the pause leaves the ended session in the queue, which gives the
    // refusal something to forget.
    Pause();
    Resume();
    ASSERT_EQ(KeysOnDisk(prefs.Folder()).size(), 1u);

    framework->dataManager->SetGdprAnalytics(false);
    analytics->BannerShow(); // recording stops at once, and what was kept goes
    EXPECT_FALSE(analytics->HasSession());
    EXPECT_TRUE(analytics->Queue().Empty());
    EXPECT_FALSE(Engine::FileSystem::Exists(QueueFile(prefs.Folder())));
    // A working address from here on, so a session that had survived the refusal would reach the
    // server and show up in the final counts.
    config->URL_PROD = server.BaseUrl();
    Pause();
    Resume();
    EXPECT_FALSE(analytics->HasSession());

    // Consent given again: only what is recorded from now on is sent.
    framework->dataManager->SetGdprAnalytics(true);
    // Pause and resume lead to a fresh session start under the new consent; the session opened
    // there is the one expected at the server.
    Pause();
    Resume();
    ASSERT_TRUE(analytics->HasSession());
    const std::string key = SessionKey();
    Pause();
    ASSERT_TRUE(StepUntil([&] { return Delivered(); }));
    EXPECT_EQ(server.StoredKeys(), std::vector<std::string>{key});
    EXPECT_EQ(server.ReceivedCount(), 1u);
}

// The queue is limited to 50 sessions. When it is full the oldest one makes room and the loss is
// logged, so the file cannot grow without end for a player who stays offline.
TEST_F(AnalyticsTest, QueueKeepsTheNewestFiftySessionsAndSendsThemOldestFirst)
{
    config->URL_PROD = "";
    Build();
    std::vector<std::string> keys;
    // 52 sessions are ended, so the first two are dropped and keys 2 to 51 remain. The session
    // opened in the last round is still running and is not part of the queue.
    for (int i = 0; i < 52; ++i) {
        keys.push_back(SessionKey());
        analytics->SessionEnd();
        analytics->SessionStart();
    }
    const std::vector<std::string> kept(keys.begin() + 2, keys.end());
    EXPECT_EQ(analytics->Queue().Size(), 50u);
    EXPECT_EQ(KeysOnDisk(prefs.Folder()), kept);
    EXPECT_EQ(log.Count("dropped the oldest unsent session"), 2);
    EXPECT_TRUE(log.Contains("dropped the oldest unsent session " + keys[0]));
    EXPECT_TRUE(log.Contains("dropped the oldest unsent session " + keys[1]));

    config->URL_PROD = server.BaseUrl();
    analytics->SessionStart(); // the session is open already: only the queue is sent
    ASSERT_TRUE(StepUntil([&] { return Delivered(); }));
    // All 50 arrive one after another in the order they were recorded, from a single session
    // start.
    EXPECT_EQ(server.StoredKeys(), kept);
    EXPECT_EQ(server.Duplicates(), 0);
    EXPECT_TRUE(analytics->HasSession());
}

// A queue file that cannot be parsed must not stop the game or be lost: it is moved aside
// unchanged, and recording starts with an empty queue.
TEST_F(AnalyticsTest, DamagedQueueFileIsSetAsideAndSessionsGoOn)
{
    // Written before Build so that the queue finds it when it loads. The text breaks off in the
    // middle of a record, like a file cut short.
    ASSERT_TRUE(Engine::FileSystem::WriteFileAtomic(QueueFile(prefs.Folder()), "{\"format\":1,\"sessions\":[{\"key\":"));
    Build();
    EXPECT_TRUE(analytics->Queue().Empty());
    EXPECT_TRUE(log.Contains("is damaged"));
    std::string aside;
    ASSERT_TRUE(Engine::FileSystem::ReadFile(QueueFile(prefs.Folder()) + ".damaged-1", aside));
    EXPECT_EQ(aside, "{\"format\":1,\"sessions\":[{\"key\":");

    const std::string key = SessionKey();
    // The new session is queued and delivered as usual, so the damaged file does not get in the
    // way of later ones.
    Pause();
    ASSERT_TRUE(StepUntil([&] { return Delivered(); }));
    EXPECT_EQ(server.StoredKeys(), std::vector<std::string>{key});
}

// Needs no fixture, because NewGuid is static and works without a framework. The server recognises
// repeated records by key alone, so two sessions with the same key would cost one of them.
TEST(AnalyticsGuid, KeysAreVersionFourAndDistinct)
{
    const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> keys;
    for (int i = 0; i < 1000; ++i) {
        const std::string key = AnalyticsManager::NewGuid();
        ASSERT_TRUE(std::regex_match(key, guid)) << key;
        // A set ignores a key it already holds, so its final size falls below 1000 as soon as one
        // key repeats.
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), 1000u);
}

} // namespace
