#include "engine/platform/os/WebRequest.h"

#include "engine/app/Application.h"
#include "engine/base/Log.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>

namespace Engine {

/// The curl multi handle behind every request, polled once a frame at the input stage.
class WebRequestBackend final : public FrameSystem {
public:
    static WebRequestBackend& Instance()
    {
        static WebRequestBackend backend;
        return backend;
    }

    void Start(const std::shared_ptr<WebRequest>& request)
    {
        CURL* easy = curl_easy_init();
        if (!easy) {
            Finish(request, "could not create a transfer");
            return;
        }
        const HttpRequestOptions& o = request->_options;
        curl_easy_setopt(easy, CURLOPT_URL, o.url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(o.timeoutSeconds, 0.001f) * 1000.0f));
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(o.timeoutSeconds, 0.001f) * 1000.0f));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequestBackend::Write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
        // Only web addresses: a settings value must not make us read local files or talk other protocols.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        if (o.method == HttpMethod::Post) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(o.body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, o.body.c_str());
        }
        curl_slist* headers = nullptr;
        for (const auto& [name, value] : o.headers)
            headers = curl_slist_append(headers, (name + ": " + value).c_str());
        if (headers)
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        request->_easy = easy;
        request->_headers = headers;
        if (curl_multi_add_handle(Multi(), easy) != CURLM_OK) {
            Finish(request, "could not start the transfer");
            return;
        }
        _active.push_back(request);
        int running = 0;
        curl_multi_perform(Multi(), &running);
    }

    void Poll()
    {
        if (_active.empty())
            return;
        int running = 0;
        curl_multi_perform(Multi(), &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(Multi(), &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            WebRequest* raw = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
            auto it = std::find_if(_active.begin(), _active.end(), [raw](const auto& r) { return r.get() == raw; });
            if (it == _active.end())
                continue;
            std::shared_ptr<WebRequest> request = *it;
            long status = 0;
            curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
            request->_status = status;
            const CURLcode result = message->data.result;
            Finish(request, result == CURLE_OK ? std::string() : std::string(curl_easy_strerror(result)));
        }
        // Aborted requests complete here too, so every request ends in exactly one callback.
        std::vector<std::shared_ptr<WebRequest>> aborted;
        for (const auto& request : _active)
            if (request->_abortRequested)
                aborted.push_back(request);
        for (const auto& request : aborted)
            Finish(request, "aborted");
    }

    void AbortAll(bool callBack)
    {
        std::vector<std::shared_ptr<WebRequest>> all = _active;
        for (const auto& request : all) {
            if (!callBack)
                request->_onComplete = nullptr;
            Finish(request, "aborted");
        }
    }

    size_t InFlight() const { return _active.size(); }

    void OnStage(FrameStage stage) override
    {
        if (stage == FrameStage::Input)
            Poll();
    }
    void OnEngineReset() override { AbortAll(false); }

    void Release(WebRequest& request)
    {
        if (request._easy) {
            curl_multi_remove_handle(Multi(), static_cast<CURL*>(request._easy));
            curl_easy_cleanup(static_cast<CURL*>(request._easy));
            request._easy = nullptr;
        }
        if (request._headers) {
            curl_slist_free_all(static_cast<curl_slist*>(request._headers));
            request._headers = nullptr;
        }
    }

private:
    WebRequestBackend()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        _multi = curl_multi_init();
        Application::Instance().RegisterSystem(this, -100);
    }

    CURLM* Multi() { return _multi; }

    static size_t Write(char* data, size_t size, size_t count, void* user)
    {
        auto* request = static_cast<WebRequest*>(user);
        request->_response.append(data, size * count);
        return size * count;
    }

    void Finish(const std::shared_ptr<WebRequest>& request, std::string error)
    {
        Release(*request);
        std::erase(_active, request);
        request->_error = std::move(error);
        request->_done = true;
        if (auto callback = std::move(request->_onComplete)) {
            request->_onComplete = nullptr;
            callback(*request);
        }
    }

    CURLM* _multi = nullptr;
    std::vector<std::shared_ptr<WebRequest>> _active;
};

std::shared_ptr<WebRequest> WebRequest::Send(HttpRequestOptions options, std::function<void(WebRequest&)> onComplete)
{
    auto request = std::shared_ptr<WebRequest>(new WebRequest());
    request->_options = std::move(options);
    request->_onComplete = std::move(onComplete);
    WebRequestBackend::Instance().Start(request);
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

void WebRequest::PollAll() { WebRequestBackend::Instance().Poll(); }

size_t WebRequest::InFlight() { return WebRequestBackend::Instance().InFlight(); }

void WebRequest::AbortAll() { WebRequestBackend::Instance().AbortAll(false); }

WebRequest::~WebRequest() { WebRequestBackend::Instance().Release(*this); }

} // namespace Engine
