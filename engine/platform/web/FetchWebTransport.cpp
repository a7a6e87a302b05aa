#include "engine/platform/web/FetchWebTransport.h"

#include "engine/platform/os/WebRequest.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

namespace Engine {

namespace {

bool IsWebAddress(const std::string& url)
{
    auto startsWith = [&url](const char* prefix) {
        const size_t n = std::strlen(prefix);
        if (url.size() <= n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (static_cast<char>(std::tolower(static_cast<unsigned char>(url[i]))) != prefix[i])
                return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

} // namespace

FetchWebTransport& FetchWebTransport::Instance()
{
    static FetchWebTransport transport;
    return transport;
}

void FetchWebTransport::Start(const std::shared_ptr<WebRequest>& request)
{
    const HttpRequestOptions& o = request->Options();
    // Only web addresses: a settings value must not make the page fetch its own files or other schemes.
    if (!IsWebAddress(o.url)) {
        request->Complete(0, "only http and https addresses can be fetched");
        return;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    transfer->id = _nextId++;
    for (const auto& [name, value] : o.headers) {
        transfer->headerStrings.push_back(name);
        transfer->headerStrings.push_back(value);
    }
    for (const std::string& s : transfer->headerStrings)
        transfer->headerPointers.push_back(s.c_str());
    transfer->headerPointers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, o.method == HttpMethod::Post ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(o.timeoutSeconds, 0.001f) * 1000.0f);
    attr.requestHeaders = transfer->headerStrings.empty() ? nullptr : transfer->headerPointers.data();
    if (o.method == HttpMethod::Post) {
        attr.requestData = o.body.data();
        attr.requestDataSize = o.body.size();
    }
    // The answer may come at any later turn of the page's event loop; the id finds the transfer then, and
    // misses it harmlessly when the transfer has been dropped meanwhile.
    attr.userData = reinterpret_cast<void*>(static_cast<uintptr_t>(transfer->id));
    attr.onsuccess = [](emscripten_fetch_t* fetch) { OnAnswer(fetch, true); };
    attr.onerror = [](emscripten_fetch_t* fetch) { OnAnswer(fetch, false); };
    Transfer& t = *transfer;
    _active.push_back(std::move(transfer));
    t.fetch = emscripten_fetch(&attr, o.url.c_str());
    if (!t.fetch)
        Finish(request.get(), 0, "could not start the transfer");
}

void FetchWebTransport::OnAnswer(void* handle, bool success)
{
    auto* fetch = static_cast<emscripten_fetch_t*>(handle);
    // Closing a fetch that the toolchain does not see as done reports it as failed once more, from inside the
    // close: that second report is ours and is ignored.
    static emscripten_fetch_t* closing = nullptr;
    if (fetch == closing)
        return;
    const auto id = static_cast<std::uint32_t>(reinterpret_cast<uintptr_t>(fetch->userData));
    FetchWebTransport& self = Instance();
    auto it = std::find_if(self._active.begin(), self._active.end(), [id](const auto& t) { return t->id == id; });
    if (it != self._active.end() && !(*it)->answered) {
        Transfer& t = **it;
        t.answered = true;
        t.fetch = nullptr;
        t.status = fetch->status;
        if (fetch->data && fetch->numBytes > 0)
            t.request->AppendResponse(fetch->data, static_cast<size_t>(fetch->numBytes));
        // An HTTP error status is still an answer; status 0 means none came (offline, refused, timed out, or
        // a server that does not allow this page's origin).
        if (!success && fetch->status == 0)
            t.error = "no answer (network error, timeout or refused by the server)";
    }
    closing = fetch;
    emscripten_fetch_close(fetch);
    closing = nullptr;
}

void FetchWebTransport::Poll()
{
    std::vector<WebRequest*> done;
    for (const auto& t : _active)
        if (t->answered || t->request->IsAbortRequested())
            done.push_back(t->request.get());
    for (WebRequest* request : done) {
        auto it = std::find_if(_active.begin(), _active.end(), [request](const auto& t) { return t->request.get() == request; });
        if (it == _active.end())
            continue;
        if ((*it)->answered)
            Finish(request, (*it)->status, (*it)->error);
        else
            Finish(request, request->ResponseCode(), "aborted");
    }
}

void FetchWebTransport::AbortAll(bool callBack)
{
    std::vector<std::shared_ptr<WebRequest>> all;
    for (const auto& t : _active)
        all.push_back(t->request);
    for (const auto& request : all) {
        if (!callBack)
            request->DropCallback();
        Finish(request.get(), request->ResponseCode(), "aborted");
    }
}

void FetchWebTransport::OnStage(FrameStage stage)
{
    if (stage == FrameStage::Input)
        Poll();
}

// The transfer leaves the list before the callback runs: the callback may start new requests.
void FetchWebTransport::Finish(WebRequest* request, long status, std::string error)
{
    auto it = std::find_if(_active.begin(), _active.end(), [request](const auto& t) { return t->request.get() == request; });
    if (it == _active.end())
        return;
    std::unique_ptr<Transfer> transfer = std::move(*it);
    _active.erase(it);
    // A fetch still on its way is left to end on its own (closing it early lets the browser's late answer
    // write into freed memory); its answer then finds no transfer and only closes it.
    transfer->request->Complete(status, std::move(error));
}

} // namespace Engine
