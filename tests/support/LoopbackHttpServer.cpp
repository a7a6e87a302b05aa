/*
 * Answers HTTP requests on a background thread that polls the listening socket and handles one
 * connection at a time, from reading to closing. Each complete request is stored and then answered
 * by the handler if one is set, else by the fixed reply. The test's thread and the server's thread
 * share the stored requests, the reply and the handler under one mutex, while an atomic flag ends
 * the loops.
 */
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>

LoopbackHttpServer::LoopbackHttpServer()
{
    _listen = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname reads the chosen one back after bind,
    // for Url to use.
    address.sin_port = 0;
    bind(_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(_listen, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    listen(_listen, 16);
    // Started last, so the thread finds the socket already listening.
    _thread = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The flag must be set before the join, or Serve would never return; the socket is closed only
    // once the thread no longer polls it.
    _stop = true;
    _thread.join();
    close(_listen);
}

std::string LoopbackHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

void LoopbackHttpServer::SetReply(Reply reply)
{
    std::lock_guard lock(_mutex);
    _reply = std::move(reply);
}

void LoopbackHttpServer::SetHandler(std::function<Reply(const Request&)> handler)
{
    std::lock_guard lock(_mutex);
    _handler = std::move(handler);
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::Requests() const
{
    std::lock_guard lock(_mutex);
    return _requests;
}

size_t LoopbackHttpServer::RequestCount() const
{
    std::lock_guard lock(_mutex);
    return _requests.size();
}

void LoopbackHttpServer::Serve()
{
    while (!_stop) {
        pollfd fd{_listen, POLLIN, 0};
        // Waits at most 20 ms, so the stop flag is noticed soon even when nobody connects.
        if (poll(&fd, 1, 20) <= 0)
            continue;
        const int client = accept(_listen, nullptr, nullptr);
        if (client >= 0) {
            Handle(client);
            close(client);
        }
    }
}

void LoopbackHttpServer::Handle(int client)
{
    std::string data;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    size_t contentLength = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // A request may arrive in several pieces, so reading goes on until header and body are
    // complete, the 5 s run out or the server stops. A client that closes early gets no reply and
    // is not recorded.
    while (std::chrono::steady_clock::now() < deadline && !_stop) {
        pollfd fd{client, POLLIN, 0};
        if (poll(&fd, 1, 20) <= 0)
            continue;
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        data.append(buffer, static_cast<size_t>(n));
        if (headerEnd == std::string::npos) {
            headerEnd = data.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                std::string lower = data.substr(0, headerEnd);
                for (char& c : lower)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                // Searched in a lower-cased copy because header names ignore case. The number
                // starts 15 characters on, the length of the searched text; without this header
                // the body counts as empty.
                const size_t at = lower.find("content-length:");
                if (at != std::string::npos)
                    contentLength = std::stoul(lower.substr(at + 15));
            }
        }
        // The 4 is the blank line's "\r\n\r\n": with the header ending at 100 and a body of 20,
        // 124 bytes are needed.
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength)
            break;
    }
    if (headerEnd == std::string::npos)
        return;

    Request request;
    const std::string head = data.substr(0, headerEnd);
    const size_t firstLine = head.find("\r\n");
    const std::string requestLine = head.substr(0, firstLine);
    const size_t space1 = requestLine.find(' ');
    const size_t space2 = requestLine.find(' ', space1 + 1);
    request.method = requestLine.substr(0, space1);
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    // With no header lines after the request line, pos starts at the end and the loop is skipped.
    size_t pos = firstLine == std::string::npos ? head.size() : firstLine + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string::npos)
            end = head.size();
        const std::string line = head.substr(pos, end - pos);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ')
                value.erase(value.begin());
            request.headers.emplace_back(line.substr(0, colon), value);
        }
        pos = end + 2;
    }
    request.body = data.substr(headerEnd + 4, contentLength);

    Reply reply;
    {
        std::lock_guard lock(_mutex);
        _requests.push_back(request);
        // The handler runs with the mutex held, so it must not call SetReply, SetHandler, Requests
        // or RequestCount, which lock it too.
        reply = _handler ? _handler(request) : _reply;
    }
    if (reply.delayMs > 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(reply.delayMs);
        // Sleeps in short slices outside the lock, so the test can read the requests meanwhile and
        // the destructor can cut the delay short.
        while (std::chrono::steady_clock::now() < until && !_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Type: application/json\r\n" +
                                 "Content-Length: " + std::to_string(reply.body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + reply.body;
    // MSG_NOSIGNAL turns a client that has already hung up into a failed send instead of a SIGPIPE
    // that would end the test program.
    send(client, response.data(), response.size(), MSG_NOSIGNAL);
}
