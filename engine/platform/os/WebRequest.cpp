/*
 * Hands requests to one process-wide transport and keeps each one's state until Complete ends it.
 * Send starts the request, the transport's Poll moves it on, and with no transport set Send
 * completes it, callback included, before returning the handle.
 */
#include "engine/platform/os/WebRequest.h"

#include "engine/platform/os/WebTransport.h"

namespace Engine {

namespace {
WebTransport* g_transport = nullptr;
} // namespace

void WebRequest::SetTransport(WebTransport* transport) { g_transport = transport; }

std::shared_ptr<WebRequest> WebRequest::Send(HttpRequestOptions options, std::function<void(WebRequest&)> onComplete)
{
    // std::make_shared cannot reach the private constructor, hence the plain new.
    auto request = std::shared_ptr<WebRequest>(new WebRequest());
    request->_options = std::move(options);
    request->_onComplete = std::move(onComplete);
    if (g_transport)
        g_transport->Start(request);
    else
        request->Complete(0, "no web transport");
    return request;
}

std::string WebRequest::Escape(const std::string& value)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High four bits first, then the low four: a space (0x20) becomes %20.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void WebRequest::Abort()
{
    if (!_done)
        _abortRequested = true;
}

void WebRequest::Complete(long status, std::string error)
{
    _status = status;
    _error = std::move(error);
    _done = true;
    if (auto callback = std::move(_onComplete)) {
        // A moved-from std::function is in an unspecified state; clearing it ensures that another
        // Complete cannot call back again.
        _onComplete = nullptr;
        callback(*this);
    }
}

void WebRequest::PollAll()
{
    if (g_transport)
        g_transport->Poll();
}

size_t WebRequest::InFlight() { return g_transport ? g_transport->InFlight() : 0; }

void WebRequest::AbortAll()
{
    if (g_transport)
        g_transport->AbortAll(false);
}

} // namespace Engine
