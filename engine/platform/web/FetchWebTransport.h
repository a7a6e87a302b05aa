#pragma once

#include "engine/platform/os/WebTransport.h"
#include "engine/scene/FrameSystem.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

/// Web requests in the browser: each one is a fetch of the page's, answered on the page's event loop between
/// frames and completed once a frame in the input stage, like curl's on the desktop. An engine reset drops every
/// transfer without calling back. Only http and https addresses are fetched.
class FetchWebTransport final : public WebTransport, public FrameSystem {
public:
    static FetchWebTransport& Instance();

    void Start(const std::shared_ptr<WebRequest>& request) override;
    void Poll() override;
    void AbortAll(bool callBack) override;
    size_t InFlight() const override { return _active.size(); }

    void OnStage(FrameStage stage) override;
    void OnEngineReset() override { AbortAll(false); }

private:
    struct Transfer {
        std::shared_ptr<WebRequest> request;
        void* fetch = nullptr; // emscripten_fetch_t*, null once answered
        std::uint32_t id = 0;
        bool answered = false;
        long status = 0;
        std::string error;
        std::vector<std::string> headerStrings; // kept alive for the fetch
        std::vector<const char*> headerPointers;
    };

    FetchWebTransport() = default;
    static void OnAnswer(void* fetch, bool success);
    void Finish(WebRequest* request, long status, std::string error);

    std::vector<std::unique_ptr<Transfer>> _active;
    std::uint32_t _nextId = 1;
};

} // namespace Engine
