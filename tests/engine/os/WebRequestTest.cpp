/*
 * Exercises WebRequest against an HTTP server on the loopback interface: a successful post,
 * several ways to fail, an abort and the escaping of query values. A test scripts the server's
 * reply before sending, then steps a TestScene until the request reports that it is done, since
 * completion is delivered while frames run. Results are asserted only after that wait.
 */
#include "support/LoopbackHttpServer.h"
#include "support/LoopbackWait.h"
#include "support/TestScene.h"

#include "engine/platform/os/WebRequest.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Engine;

namespace {

/// Steps frames until the request is done, at most `maxFrames` of them.
bool StepUntilDone(TestScene& scene, const std::shared_ptr<WebRequest>& request, int maxFrames = 2000)
{
    // Bounded by a minute as well as by maxFrames, so a request that never finishes fails its test
    // instead of hanging the run.
    return WaitForLoopback([&] { return request->IsDone(); }, [&] { scene.Step(); }, {std::chrono::minutes(1), maxFrames});
}

} // namespace

TEST(WebRequest, PostsWithHeadersAndCompletesDuringAFramePoll)
{
    TestScene scene;
    LoopbackHttpServer server;
    server.SetReply({201, R"({"ok":true})", 0});
    int callbacks = 0;
    auto request = WebRequest::Send({HttpMethod::Post, server.Url("/analytics/session"), {{"Content-Type", "application/json"}},
                                     R"({"key":"abc"})", 5.0f},
                                    [&](WebRequest& r) {
                                        ++callbacks;
                                        EXPECT_EQ(r.ResponseCode(), 201);
                                    });
    EXPECT_FALSE(request->IsDone()); // sending never waits for the answer
    ASSERT_TRUE(StepUntilDone(scene, request));
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(request->Succeeded());
    EXPECT_EQ(request->Text(), R"({"ok":true})");
    const auto received = server.Requests();
    // An ASSERT, because received[0] is indexed below and must exist.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].target, "/analytics/session");
    EXPECT_EQ(received[0].body, R"({"key":"abc"})");
    // The client may add headers of its own, so the test searches for the one it set instead of
    // comparing the whole list.
    bool sawType = false;
    for (const auto& [name, value] : received[0].headers)
        sawType = sawType || (name == "Content-Type" && value == "application/json");
    EXPECT_TRUE(sawType);
}

TEST(WebRequest, FailuresCompleteWithAnErrorOrAStatus)
{
    TestScene scene;
    LoopbackHttpServer server;

    // A 500 is still a complete answer: the request has not succeeded, yet Error stays empty,
    // which sets it apart from the timeout and the refused connection below.
    server.SetReply({500, "oops", 0});
    auto failing = WebRequest::Send({HttpMethod::Get, server.Url("/x"), {}, "", 5.0f});
    ASSERT_TRUE(StepUntilDone(scene, failing));
    EXPECT_FALSE(failing->Succeeded());
    EXPECT_EQ(failing->ResponseCode(), 500);
    EXPECT_TRUE(failing->Error().empty());

    // The reply is held back far longer than the 0.3 second limit of the request, so it has to end
    // with an error.
    server.SetReply({200, "late", 1500});
    auto slow = WebRequest::Send({HttpMethod::Get, server.Url("/slow"), {}, "", 0.3f});
    ASSERT_TRUE(StepUntilDone(scene, slow));
    EXPECT_FALSE(slow->Succeeded());
    EXPECT_FALSE(slow->Error().empty());

    // Nobody listens on this port once the probe socket is closed.
    int closedPort = 0;
    {
        LoopbackHttpServer probe;
        closedPort = probe.Port();
    }
    auto refused = WebRequest::Send({HttpMethod::Get, "http://127.0.0.1:" + std::to_string(closedPort) + "/", {}, "", 2.0f});
    ASSERT_TRUE(StepUntilDone(scene, refused));
    EXPECT_FALSE(refused->Succeeded());
    EXPECT_FALSE(refused->Error().empty());

    auto file = WebRequest::Send({HttpMethod::Get, "file:///etc/passwd", {}, "", 1.0f});
    ASSERT_TRUE(StepUntilDone(scene, file));
    EXPECT_FALSE(file->Succeeded());
    EXPECT_TRUE(file->Text().empty());
}

TEST(WebRequest, AbortCompletesOnceAndEscapeEncodesQueryValues)
{
    TestScene scene;
    LoopbackHttpServer server;
    server.SetReply({200, "x", 1000});
    int callbacks = 0;
    auto request = WebRequest::Send({HttpMethod::Get, server.Url("/"), {}, "", 5.0f}, [&](WebRequest&) { ++callbacks; });
    // The reply is still being held back here, so the abort comes first. The cap of 10 frames
    // below checks that completion does not wait for the server.
    request->Abort();
    ASSERT_TRUE(StepUntilDone(scene, request, 10));
    EXPECT_EQ(request->Error(), "aborted");
    // Extra frames give a wrong second callback the chance to show up before the count is checked.
    scene.StepFrames(3);
    EXPECT_EQ(callbacks, 1);

    // A space becomes %20 and not a plus sign, é becomes its two UTF-8 bytes C3 A9, and ~ is
    // unreserved and stays as it is.
    EXPECT_EQ(WebRequest::Escape("a b&c=d/é~"), "a%20b%26c%3Dd%2F%C3%A9~");
}
