#pragma once

#include "engine/platform/os/WebTransport.h"
#include "engine/scene/FrameSystem.h"

#include <memory>
#include <vector>

namespace Engine {

/// Web requests on the desktop: one curl multi handle, advanced once a frame in the input stage, so callbacks
/// run on the main thread before the frame's updates. An engine reset drops every transfer without calling back.
class CurlWebTransport final : public WebTransport, public FrameSystem {
public:
    static CurlWebTransport& Instance();

    void Start(const std::shared_ptr<WebRequest>& request) override;
    void Poll() override;
    void AbortAll(bool callBack) override;
    size_t InFlight() const override { return _active.size(); }

    void OnStage(FrameStage stage) override;
    void OnEngineReset() override { AbortAll(false); }

private:
    struct Transfer {
        std::shared_ptr<WebRequest> request;
        void* easy = nullptr;    // CURL*
        void* headers = nullptr; // curl_slist*
    };

    CurlWebTransport();
    void Finish(WebRequest* request, long status, std::string error);
    static void Release(Transfer& transfer);

    void* _multi = nullptr; // CURLM*
    std::vector<Transfer> _active;
};

} // namespace Engine
