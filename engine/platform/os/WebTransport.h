#pragma once

#include <cstddef>
#include <memory>

namespace Engine {

class WebRequest;

/// Carries WebRequests over the network: curl's on the desktop (engine/platform/curl), the browser's later.
/// Every request ends in exactly one WebRequest::Complete, called from Poll (or from Start when the transfer
/// cannot begin), on the main thread.
class WebTransport {
public:
    virtual ~WebTransport() = default;
    virtual void Start(const std::shared_ptr<WebRequest>& request) = 0;
    /// Advances every transfer without blocking and completes the finished and the aborted ones.
    virtual void Poll() = 0;
    /// Ends every transfer in flight; their callbacks run only when `callBack`.
    virtual void AbortAll(bool callBack) = 0;
    virtual size_t InFlight() const = 0;
};

} // namespace Engine
