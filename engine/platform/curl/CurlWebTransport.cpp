/*
 * Runs HTTP requests through one curl multi handle without blocking. Start configures an easy
 * handle and adds it to the active list, Poll advances the transfers and collects the finished
 * ones, and Finish takes a transfer off the list, frees its curl objects and completes the
 * request. The list's shared pointer keeps a request alive while curl holds raw pointers to it.
 * Completions come from Poll or AbortAll, except that a request which cannot be started completes
 * inside Start.
 */
#include "engine/platform/curl/CurlWebTransport.h"

#include "engine/platform/os/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>

namespace Engine {

namespace {
size_t Write(char* data, size_t size, size_t count, void* user)
{
    // Curl may call this many times for one response, each time with the next piece. Returning any
    // other count than it passed in would make curl fail the transfer.
    static_cast<WebRequest*>(user)->AppendResponse(data, size * count);
    return size * count;
}
} // namespace

CurlWebTransport& CurlWebTransport::Instance()
{
    static CurlWebTransport transport;
    return transport;
}

CurlWebTransport::CurlWebTransport()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _multi = curl_multi_init();
}

// On failure the request completes before this returns, so the caller's callback may already have
// run by then.
void CurlWebTransport::Start(const std::shared_ptr<WebRequest>& request)
{
    CURL* easy = curl_easy_init();
    if (!easy) {
        request->Complete(0, "could not create a transfer");
        return;
    }
    const HttpRequestOptions& o = request->Options();
    // Kept at 1 ms or more, because curl reads a total timeout of 0 as no limit: 2.5 s gives 2500,
    // 0 s gives 1.
    const long timeoutMs = static_cast<long>(std::max(o.timeoutSeconds, 0.001f) * 1000.0f);
    curl_easy_setopt(easy, CURLOPT_URL, o.url.c_str());
    // Keeps curl from using signals for its timeouts, which do not mix with threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    // Only web addresses: a settings value must not make us read local files or talk other protocols.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (o.method == HttpMethod::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The size must be set before the body is copied. Otherwise curl measures the body as a C
        // string and cuts it at the first zero byte.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(o.body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, o.body.c_str());
    }
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : o.headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    if (headers)
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    // Curl does not copy the header list, so it travels with the transfer and is freed only after
    // the easy handle.
    Transfer transfer{request, easy, headers};
    if (curl_multi_add_handle(static_cast<CURLM*>(_multi), easy) != CURLM_OK) {
        Release(transfer);
        request->Complete(0, "could not start the transfer");
        return;
    }
    _active.push_back(std::move(transfer));
    int running = 0;
    // Gets the transfer going now instead of at the next Poll. If it finishes at once, its result
    // still waits for Poll.
    curl_multi_perform(static_cast<CURLM*>(_multi), &running);
}

void CurlWebTransport::Poll()
{
    if (_active.empty())
        return;
    CURLM* multi = static_cast<CURLM*>(_multi);
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        WebRequest* request = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
        // Stays 0 when no response arrived. An HTTP error such as 404 is still CURLE_OK here, so
        // it completes with status 404 and an empty error.
        long status = 0;
        curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
        // Read before Finish, because removing the handle from the multi handle invalidates the
        // message.
        const CURLcode result = message->data.result;
        Finish(request, status, result == CURLE_OK ? std::string() : std::string(curl_easy_strerror(result)));
    }
    // Aborted requests complete here too, so every request ends in exactly one callback.
    std::vector<WebRequest*> aborted;
    // Gathered first, since Finish erases from the list being walked.
    for (const Transfer& transfer : _active)
        if (transfer.request->IsAbortRequested())
            aborted.push_back(transfer.request.get());
    for (WebRequest* request : aborted)
        Finish(request, request->ResponseCode(), "aborted");
}

void CurlWebTransport::AbortAll(bool callBack)
{
    // A copy, so requests started by the callbacks below are not aborted with the rest.
    std::vector<std::shared_ptr<WebRequest>> all;
    for (const Transfer& transfer : _active)
        all.push_back(transfer.request);
    for (const auto& request : all) {
        if (!callBack)
            request->DropCallback();
        Finish(request.get(), request->ResponseCode(), "aborted");
    }
}

void CurlWebTransport::OnStage(FrameStage stage)
{
    if (stage == FrameStage::Input)
        Poll();
}

// The transfer leaves the list before the callback runs: the callback may start new requests.
void CurlWebTransport::Finish(WebRequest* request, long status, std::string error)
{
    auto it = std::find_if(_active.begin(), _active.end(), [request](const Transfer& t) { return t.request.get() == request; });
    // A request that has already been finished is no longer listed, so a second call does nothing.
    if (it == _active.end())
        return;
    Transfer transfer = std::move(*it);
    _active.erase(it);
    // The easy handle has to leave the multi handle before it is cleaned up. The local transfer
    // keeps the request alive through Complete.
    curl_multi_remove_handle(static_cast<CURLM*>(_multi), static_cast<CURL*>(transfer.easy));
    Release(transfer);
    transfer.request->Complete(status, std::move(error));
}

void CurlWebTransport::Release(Transfer& transfer)
{
    if (transfer.easy) {
        curl_easy_cleanup(static_cast<CURL*>(transfer.easy));
        transfer.easy = nullptr;
    }
    if (transfer.headers) {
        curl_slist_free_all(static_cast<curl_slist*>(transfer.headers));
        transfer.headers = nullptr;
    }
}

} // namespace Engine
