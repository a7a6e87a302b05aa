#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/// A tiny HTTP/1.1 server on 127.0.0.1 for tests: records each request and answers with what the test configures
/// (status, body, an optional delay). It serves on its own thread and stops when destroyed.
class LoopbackHttpServer {
public:
    struct Request {
        std::string method;
        std::string target;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
    };
    struct Reply {
        int status = 200;
        std::string body = "{}";
        int delayMs = 0;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return _port; }
    std::string Url(const std::string& path = "/") const;
    void SetReply(Reply reply);
    /// Decides the reply per request (overrides SetReply).
    void SetHandler(std::function<Reply(const Request&)> handler);
    std::vector<Request> Requests() const;
    size_t RequestCount() const;

private:
    void Serve();
    void Handle(int client);

    int _listen = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    mutable std::mutex _mutex;
    std::vector<Request> _requests;
    Reply _reply;
    std::function<Reply(const Request&)> _handler;
    std::thread _thread;
};
