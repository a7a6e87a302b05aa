/*
 * Checks how the request manager builds addresses, sends requests and hands the answers back.
 * Requests go to a small HTTP server on the loopback interface, so transfers are real but stay on
 * the machine. A transfer completes in the background of the frame loop, and its callback runs
 * later during a frame, which is why tests step the scene until an Answer is filled. A failed
 * request calls back with an empty optional and writes a log line.
 */
#include "game/services/FrameworkFixture.h"
#include "support/ClosedLoopbackPort.h"
#include "support/LoopbackHttpServer.h"
#include "support/LoopbackWait.h"

#include "game/services/RequestManager.h"

#include "engine/platform/os/Device.h"
#include "engine/platform/os/WebRequest.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace Quorvel::GameUtils;
using ServicesTesting::BuildFramework;
using ServicesTesting::ServicesTest;

namespace {

class RequestManagerTest : public ServicesTest {
protected:
    // DEV_MODE is static and would carry over into the next test. Resetting it in the destructor
    // also covers a test that a failed ASSERT ended early.
    ~RequestManagerTest() override { RequestManager::DEV_MODE = false; }

    // Returns void because the ASSERT macros leave the function with a plain return. Settings can
    // be changed before the call or after it, since the framework shares the config object with
    // the test.
    void Build()
    {
        framework = BuildFramework(config, [](Engine::GameObject& root) {
            Engine::GameObject::Create("RequestManager", &root.GetTransform())->AddComponent<RequestManager>();
        });
        ASSERT_NE(framework, nullptr);
        requests = framework->requestManager.Get();
        ASSERT_NE(requests, nullptr);
        // Runs the start step, which among other things stores the advertising identifier that a
        // later test reads.
        scene.Step();
    }

    /// Steps frames until `done` holds (false after 10 s).
    bool StepUntil(const std::function<bool()>& done)
    {
        return WaitForLoopback(done, [this] { scene.Step(); });
    }

    /// Records what a callback got.
    struct Answer {
        bool called = false;
        std::optional<std::string> response;
    };
    // The callback keeps a reference, so the Answer has to live until the request has called back
    // or can no longer do so.
    RequestManager::OnComplete Into(Answer& answer)
    {
        return [&answer](const std::optional<std::string>& response) {
            EXPECT_FALSE(answer.called) << "a callback ran twice";
            answer.called = true;
            answer.response = response;
        };
    }

    std::shared_ptr<QVConfig> config = std::make_shared<QVConfig>();
    QVManager* framework = nullptr;
    RequestManager* requests = nullptr;
};

TEST_F(RequestManagerTest, AddressesAreTheBaseTheVersionAndThePath)
{
    // The base ends in "/v" and the version number follows directly, so "/v" and 6 and the path
    // "a" give "/v6/a".
    config->URL_PROD = "https://stats.example/v";
    config->URL_DEV = "https://dev.stats.example/v";
    Build();
    EXPECT_EQ(requests->GetUrlEmpty("analytics/session"), "https://stats.example/v6/analytics/session");
    EXPECT_EQ(RequestManager::GetUrlEmptyStatic("analytics/session", false), "https://stats.example/v6/analytics/session");
    RequestManager::DEV_MODE = true;
    // The static form picks the development base while DEV_MODE is on, unless its second argument
    // is true. The member form below stays with the production base even then.
    EXPECT_EQ(RequestManager::GetUrlEmptyStatic("a", false), "https://dev.stats.example/v6/a");
    EXPECT_EQ(RequestManager::GetUrlEmptyStatic("a", true), "https://stats.example/v6/a");
    EXPECT_EQ(requests->GetUrlEmpty("a"), "https://stats.example/v6/a");

    // An address that is not configured gives no address at all.
    config->URL_PROD = "";
    EXPECT_EQ(requests->GetUrlEmpty("analytics/session"), "");
    EXPECT_EQ(RequestManager::GetUrlEmptyStatic("a", true), "");
    EXPECT_EQ(requests->GetUrl("analytics/session", "&a=1"), "");
}

TEST_F(RequestManagerTest, QueryValuesArePercentEncodedAndTheCallersPartFollowsAsItIs)
{
    config->URL_PROD = "https://stats.example/v";
    config->gameQvId = "quorvel runner&co";
    config->gameVersion = "1.0 beta/2";
    Store().SetString("QV_PLAYER_SAMPLE", "1-a=b?");
    Build();
    // The key differs between installations, so the expected address is assembled from the value
    // read here and not from a literal.
    const std::string deviceKey = requests->GetDeviceKey();
    EXPECT_EQ(deviceKey, Engine::Device::UniqueIdentifier(prefs.Folder()));
    // The start step stored the advertising identifier: this platform's is the installation's identifier.
    EXPECT_EQ(framework->dataManager->GetAdvertisingId(), deviceKey);

    framework->dataManager->SetAdvertisingId("id with+plus");
    // Spaces become %20, & becomes %26, / becomes %2F, = becomes %3D, ? becomes %3F and + becomes
    // %2B. The caller's part is expected to be encoded already: x%20y stays as it is, where a
    // second encoding would turn it into x%2520y.
    EXPECT_EQ(requests->GetUrl("levels", "&page=2&q=x%20y"),
              "https://stats.example/v6/levels?&game_key=quorvel%20runner%26co&game_version=1.0%20beta%2F2"
              "&game_ab_testing=1-a%3Db%3F&device_platform=2&device_key=" +
                  deviceKey + "&device_advertising_id=id%20with%2Bplus&page=2&q=x%20y");
    // Plain values pass unchanged.
    framework->dataManager->SetAdvertisingId("abc-123");
    const std::string url = requests->GetUrl("p", "");
    // "&device_advertising_id=" has 23 characters and "abc-123" has 7, which makes the 30 taken
    // from the end. With an empty caller's part nothing may follow them.
    EXPECT_EQ(url.substr(url.size() - 30), "&device_advertising_id=abc-123");
}

TEST_F(RequestManagerTest, PostAndGetReachTheServerAndTheCallbackGetsTheAnswer)
{
    LoopbackHttpServer server;
    server.SetReply({200, "{\"ok\":true}", 0});
    Build();
    Answer posted;
    Answer fetched;
    // The é takes more than one byte in UTF-8, so a body cut to its number of characters would
    // arrive too short.
    const std::string body = "{\"name\":\"Zoé\"}";
    requests->SendPost(server.Url("/v6/analytics/session"), body, Into(posted));
    requests->SendGet(server.Url("/v6/levels?x=1"), Into(fetched));
    // Both count as pending straight after sending, because no frame has run yet that could hand
    // out an answer.
    EXPECT_EQ(requests->PendingCount(), 2u);
    EXPECT_TRUE(log.Contains("[REQUEST][POST] " + server.Url("/v6/analytics/session") + " = " + body));
    EXPECT_TRUE(log.Contains("[REQUEST][GET] " + server.Url("/v6/levels?x=1")));
    ASSERT_TRUE(StepUntil([&] { return posted.called && fetched.called; }));
    EXPECT_EQ(posted.response, std::optional<std::string>("{\"ok\":true}"));
    EXPECT_EQ(fetched.response, std::optional<std::string>("{\"ok\":true}"));
    EXPECT_EQ(requests->PendingCount(), 0u);

    const std::vector<LoopbackHttpServer::Request> received = server.Requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].target, "/v6/analytics/session");
    EXPECT_EQ(received[0].body, body);
    // Other headers may come before or after, so one matching pair anywhere in the list is enough.
    bool json = false;
    for (const auto& [name, value] : received[0].headers)
        json |= name == "Content-Type" && value == "application/json";
    EXPECT_TRUE(json);
    EXPECT_EQ(received[1].method, "GET");
    EXPECT_EQ(received[1].target, "/v6/levels?x=1");

    // Without a callback nothing is kept, but the request still goes.
    requests->SendPost(server.Url("/v6/fire-and-forget"), "{}");
    EXPECT_EQ(requests->PendingCount(), 0u);
    // PendingCount is already 0 here and says nothing about the transfer, so the wait looks at the
    // server's count and at the transfers in flight. Waiting for both keeps the request from
    // running on past the end of the test.
    ASSERT_TRUE(StepUntil([&] { return server.RequestCount() == 3 && Engine::WebRequest::InFlight() == 0; }));
}

TEST_F(RequestManagerTest, FailuresReachTheCallbackAsNoneAndAreLogged)
{
    LoopbackHttpServer server;
    const ClosedLoopbackPort refusing;
    const std::string closed = refusing.Url("/v6/x");
    struct Case {
        const char* name;
        LoopbackHttpServer::Reply reply;
        bool closedPort;
        float timeout;
        const char* error; // what the log line says after the address
    };
    // The first case has a body, which must not reach the callback despite having arrived. An
    // empty error text means that just the prefix and the address are compared. The slow reply
    // gets a limit of 0.2 seconds, while the others keep 10 so that they do not end by timeout.
    const Case cases[] = {
        {"error status", {500, "{\"error\":1}", 0}, false, 10.0f, "HTTP 500"},
        {"not found", {404, "", 0}, false, 10.0f, "HTTP 404"},
        {"nobody listening", {}, true, 10.0f, ""},
        {"too slow", {200, "{}", 800}, false, 0.2f, ""},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetReply(c.reply);
        requests->timeoutSeconds = c.timeout;
        const std::string url = c.closedPort ? closed : server.Url("/v6/x");
        Answer answer;
        // Several cases use the same address, so a line left from an earlier one could otherwise
        // satisfy the check at the end.
        log.Clear();
        requests->SendPost(url, "{}", Into(answer));
        ASSERT_TRUE(StepUntil([&] { return answer.called; }));
        EXPECT_FALSE(answer.response.has_value());
        EXPECT_TRUE(log.Contains("[REQUEST][WebRequest][ERROR] " + url + " " + c.error));
    }
}

TEST_F(RequestManagerTest, OneFinishedRequestIsHandedOutPerFrameInSendingOrder)
{
    LoopbackHttpServer server;
    // The reply repeats the requested path, so the recorded responses show which request each
    // callback belonged to.
    server.SetHandler([](const LoopbackHttpServer::Request& request) {
        return LoopbackHttpServer::Reply{200, request.target, 0};
    });
    Build();
    std::vector<std::string> order;
    for (const char* path : {"/a", "/b", "/c"})
        requests->SendGet(server.Url(path), [&order](const std::optional<std::string>& response) {
            order.push_back(response.value_or("none"));
        });
    // Let every transfer finish without running a frame, so all three are done before the next one.
    WaitForLoopback([] { return Engine::WebRequest::InFlight() == 0; }, [] { Engine::WebRequest::PollAll(); });
    ASSERT_EQ(Engine::WebRequest::InFlight(), 0u);
    // The transfers have finished, yet no callback has run: handing out an answer takes a frame,
    // not just polling.
    EXPECT_TRUE(order.empty());
    scene.Step();
    // With three answers waiting, one frame passes on just the oldest, so a frame does not have to
    // run several callbacks at once.
    EXPECT_EQ(order, std::vector<std::string>{"/a"});
    scene.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"/a", "/b"}));
    scene.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"/a", "/b", "/c"}));
    EXPECT_EQ(requests->PendingCount(), 0u);
}

} // namespace
