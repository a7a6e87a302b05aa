#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

class WebTransport;

enum class HttpMethod { Get, Post };

struct HttpRequestOptions {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    float timeoutSeconds = 10.0f;
};

/// One HTTP request. It runs in the background of the frame: the engine polls every request once a frame
/// (never blocking it), and completion callbacks run on the main thread during that poll. The transfer itself
/// is the transport's (SetTransport); without one, every request fails at once.
class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    /// Starts a request; keep the returned handle or rely on onComplete (the engine keeps it alive until done).
    static std::shared_ptr<WebRequest> Send(HttpRequestOptions options, std::function<void(WebRequest&)> onComplete = {});
    /// Percent-encodes a query value (RFC 3986 unreserved characters stay as they are).
    static std::string Escape(const std::string& value);

    bool IsDone() const { return _done; }
    /// Done with a 2xx status.
    bool Succeeded() const { return _done && _error.empty() && _status >= 200 && _status < 300; }
    long ResponseCode() const { return _status; }
    const std::string& Text() const { return _response; }
    /// Empty unless the transfer itself failed (no connection, timeout, aborted).
    const std::string& Error() const { return _error; }
    const HttpRequestOptions& Options() const { return _options; }
    /// Stops the transfer; it completes with an "aborted" error at the next poll.
    void Abort();

    /// Polls every request in flight; called once a frame by the engine (and by tests that wait for an answer).
    static void PollAll();
    /// Requests still in flight.
    static size_t InFlight();
    /// Aborts everything in flight without calling back (engine reset, shutdown).
    static void AbortAll();

    /// The transport that carries every request from now on (null: none, requests fail).
    static void SetTransport(WebTransport* transport);

    // For the transport only.
    /// Bytes of the response as they arrive.
    void AppendResponse(const char* data, size_t size) { _response.append(data, size); }
    /// Abort was called: the transport completes the request with an "aborted" error at its next poll.
    bool IsAbortRequested() const { return _abortRequested; }
    /// Forgets the callback: an abort at engine reset, which must not call back.
    void DropCallback() { _onComplete = nullptr; }
    /// The transfer ended with `status` and `error` (empty when it got an answer); calls back once.
    void Complete(long status, std::string error);

private:
    WebRequest() = default;

    HttpRequestOptions _options;
    std::function<void(WebRequest&)> _onComplete;
    std::string _response;
    std::string _error;
    long _status = 0;
    bool _done = false;
    bool _abortRequested = false;
};

} // namespace Engine
