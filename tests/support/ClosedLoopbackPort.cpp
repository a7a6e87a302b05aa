/*
 * Takes a loopback port by binding a socket to it and holds it until the destructor closes the
 * socket, while Url builds addresses on that port.
 */
#include "support/ClosedLoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

ClosedLoopbackPort::ClosedLoopbackPort()
{
    _socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Zero has the system pick a free port, which getsockname reads back.
    address.sin_port = 0;
    bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
}

ClosedLoopbackPort::~ClosedLoopbackPort()
{
    if (_socket >= 0)
        close(_socket);
}

std::string ClosedLoopbackPort::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}
