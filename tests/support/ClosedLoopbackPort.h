#pragma once

#include <string>

/// A loopback port that refuses connections for as long as this object lives: the socket is bound but never
/// listens, so no other test's server can be given the same port meanwhile (a port freed by a server that
/// closed may be handed to the next one that opens, and then the "closed" address answers).
class ClosedLoopbackPort {
public:
    ClosedLoopbackPort();
    ~ClosedLoopbackPort();
    ClosedLoopbackPort(const ClosedLoopbackPort&) = delete;
    ClosedLoopbackPort& operator=(const ClosedLoopbackPort&) = delete;

    std::string Url(const std::string& path = "/") const;

private:
    int _socket = -1;
    int _port = 0;
};
