/*
 * Runs HTTP requests on one curl multi handle, without a thread of its own. send() sets up an easy
 * handle, adds it to the multi handle and files the Transfer under a new id; pump() lets curl move
 * data, turns ended transfers into a response or a failure, and only then calls back. A Transfer
 * stays in transfers_ until just before its callback, and that membership is what active(),
 * pending() and settle() go by. Nothing here locks, so all calls belong on one thread.
 */
#include "platform/services/HttpCurl.h"

#include <curl/curl.h>

#include <mutex>

#include "platform/base/Trace.h"

namespace glimmer {

// curl keeps raw pointers into this object: the error buffer, the callback data, the Post body and
// the header list. It therefore lives on the heap at a fixed address and must last as long as its
// easy handle.
struct CurlHttpClient::Transfer {
    uint64_t id = 0;
    CURL* easy = nullptr;
    HttpRequestParams params;
    HttpLimits limits;
    OnResponse done;
    OnFailure failed;
    std::string body;
    curl_slist* headers = nullptr;
    char errbuf[CURL_ERROR_SIZE] = {};
    bool tooLarge = false;
    bool idleExpired = false;
    curl_off_t seenBytes = 0;
    // Microseconds since the transfer began, on the clock of CURLINFO_TOTAL_TIME_T.
    curl_off_t lastActivityUs = 0;
    // Set once finished; delivered by pump.
    bool finished = false;
    std::optional<HttpResponse> response;
    HttpFailure failure;

    ~Transfer() {
        // The easy handle goes first because it still refers to the header list.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

// Request handles hold this object weakly, so the client disarms them all at once by dropping its
// own pointer.
struct CurlHttpClient::Hook final : HttpRequest::Canceller {
    explicit Hook(CurlHttpClient* c) : client(c) {}
    void cancel(uint64_t id) override { client->drop(id); }
    bool active(uint64_t id) const override { return client->transfers_.count(id) != 0; }
    CurlHttpClient* client;
};

namespace {

CURLM* asMulti(void* m) { return static_cast<CURLM*>(m); }

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlHttpClient::Transfer*>(user);
    const size_t n = size * count;
    // Counted here rather than trusted from Content-Length: a chunked body has none.
    if (t->body.size() + n > t->limits.maxBodyBytes) {
        // Taking fewer bytes than offered makes curl abort with a plain write error; the flag lets
        // finish() name the real cause. With a limit of 1000, a body of 900 accepts 100 more bytes
        // but not 101.
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

int onProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    auto* t = static_cast<CurlHttpClient::Transfer*>(user);
    if (t->limits.idleTimeoutMs <= 0) return 0;
    curl_off_t nowUs = 0;
    curl_easy_getinfo(t->easy, CURLINFO_TOTAL_TIME_T, &nowUs);
    // Both directions count, so a slow upload is not idle.
    const curl_off_t seen = dlnow + ulnow;
    if (seen != t->seenBytes) {
        t->seenBytes = seen;
        t->lastActivityUs = nowUs;
        return 0;
    }
    // The limit is in milliseconds, the clock in microseconds. With 15000 ms and the last change
    // at 2000000, the transfer is stopped once the clock passes 17000000.
    if (nowUs - t->lastActivityUs > t->limits.idleTimeoutMs * 1000) {
        t->idleExpired = true;
        return 1;
    }
    return 0;
}

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CurlHttpClient::CurlHttpClient(HttpLimits limits) : limits_(limits) {
    // curl wants its global setup done before any other call, hence ahead of curl_multi_init.
    globalInit();
    multi_ = curl_multi_init();
    hook_ = std::make_shared<Hook>(this);
}

CurlHttpClient::~CurlHttpClient() {
    hook_.reset();  // outstanding handles now cancel nothing
    // Handles must leave the multi handle before they are cleaned up; finish() has already taken
    // out the completed ones.
    for (auto& [id, t] : transfers_)
        if (t->easy && !t->finished) curl_multi_remove_handle(asMulti(multi_), t->easy);
    transfers_.clear();
    if (multi_) curl_multi_cleanup(asMulti(multi_));
}

HttpRequest CurlHttpClient::send(HttpRequestParams params, OnResponse done, OnFailure failed) {
    auto t = std::make_unique<Transfer>();
    // Ids start at 1, so the 0 of an empty handle matches no transfer.
    t->id = nextId_++;
    t->limits = params.limits.value_or(limits_);
    t->params = std::move(params);
    t->done = std::move(done);
    t->failed = std::move(failed);

    CURL* e = curl_easy_init();
    t->easy = e;
    bool ok = e != nullptr;
    if (ok) {
        const HttpLimits& l = t->limits;
        curl_easy_setopt(e, CURLOPT_URL, t->params.url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
        // Keeps curl from using signals for its timeouts, which would reach the whole process.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // Addresses come from documents fetched over the network: nothing but the web.
        ok = curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
             curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, l.maxRedirects > 0 ? 1L : 0L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(l.maxRedirects));
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(l.connectTimeoutMs));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(l.totalTimeoutMs));
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Glimmerdell/0.1");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        // Without this curl never calls onProgress and the idle limit would not work.
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
        switch (t->params.method) {
            case HttpMethod::Get: break;
            case HttpMethod::Head: curl_easy_setopt(e, CURLOPT_NOBODY, 1L); break;
            case HttpMethod::Post:
                // The explicit size lets a body contain zero bytes. curl does not copy the body,
                // so params must stay untouched until the transfer ends.
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->params.body.size()));
                curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->params.body.c_str());
                if (!t->params.contentType.empty()) {
                    t->headers = curl_slist_append(nullptr, ("Content-Type: " + t->params.contentType).c_str());
                    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
                }
                break;
        }
        // A handle whose protocol limits were refused is never added, so it cannot start.
        ok = ok && curl_multi_add_handle(asMulti(multi_), e) == CURLM_OK;
    }
    // Only the pointer moves into the map; the object, and the addresses curl was given, stay
    // where they are.
    Transfer& ref = *t;
    const uint64_t id = t->id;
    transfers_.emplace(id, std::move(t));
    if (!ok) {
        // Reported at the next pump like any other failure, never from inside send().
        ref.finished = true;
        ref.failure.kind = HttpFailure::Kind::BadAddress;
        ref.failure.url = ref.params.url;
        ref.failure.description = describe(ref.failure.kind);
        ref.failure.message = "request could not be set up";
        ready_.push_back(id);
    }
    return HttpRequest(hook_, id);
}

// Stores the outcome without calling anyone back; pump() delivers it afterwards.
void CurlHttpClient::finish(Transfer& t, int code) {
    const auto rc = static_cast<CURLcode>(code);
    curl_multi_remove_handle(asMulti(multi_), t.easy);
    t.finished = true;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    char* effective = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &effective);
    const std::string url = effective ? effective : t.params.url;

    HttpFailure& f = t.failure;
    f.status = status;
    f.url = url;
    // Statuses 1 to 399 are responses, so a redirect that is not followed arrives as one, while
    // 404 becomes the failure "HTTP 404".
    if (rc == CURLE_OK && status > 0 && status < 400) {
        HttpResponse r;
        r.status = status;
        r.url = url;
        char* type = nullptr;
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_TYPE, &type);
        if (type) r.contentType = type;
        r.body = std::move(t.body);
        t.response = std::move(r);
        return;
    }
    if (rc == CURLE_OK) {
        f.kind = HttpFailure::Kind::Status;
        f.message = "HTTP " + std::to_string(status);
    } else if (t.tooLarge) {
        // The two flags are tested before the curl code, which would show only that one of our
        // callbacks stopped the transfer.
        f.kind = HttpFailure::Kind::TooLarge;
        f.message = "body longer than " + std::to_string(t.limits.maxBodyBytes) + " bytes";
    } else if (t.idleExpired) {
        f.kind = HttpFailure::Kind::Timeout;
        f.message = "no data for " + std::to_string(t.limits.idleTimeoutMs) + " ms";
    } else {
        switch (rc) {
            case CURLE_OPERATION_TIMEDOUT: f.kind = HttpFailure::Kind::Timeout; break;
            case CURLE_UNSUPPORTED_PROTOCOL:
            case CURLE_URL_MALFORMAT: f.kind = HttpFailure::Kind::BadAddress; break;
            default: f.kind = HttpFailure::Kind::Network; break;
        }
        // curl leaves the buffer blank when it has no detail beyond the code's general text.
        f.message = t.errbuf[0] ? t.errbuf : curl_easy_strerror(rc);
    }
    t.body.clear();
}

void CurlHttpClient::pump() {
    if (pumping_) return;  // a callback pumping again would deliver out of order
    pumping_ = true;
    int running = 0;
    curl_multi_perform(asMulti(multi_), &running);
    int queued = 0;
    while (CURLMsg* m = curl_multi_info_read(asMulti(multi_), &queued)) {
        if (m->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        if (!t || t->finished) continue;
        // The result is passed by value because removing the easy handle inside finish()
        // invalidates m.
        finish(*t, m->data.result);
        ready_.push_back(t->id);
    }
    // Callbacks may cancel later requests of this batch or start new ones.
    std::vector<uint64_t> batch;
    // Requests that fail in send() during these callbacks land in the emptied ready_ and wait for
    // the next pump.
    batch.swap(ready_);
    for (uint64_t id : batch) {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) continue;
        // Taken out before the callback, so the request already counts as inactive and a cancel
        // from inside cannot destroy the Transfer in use.
        std::unique_ptr<Transfer> t = std::move(it->second);
        transfers_.erase(it);
        if (t->response) {
            if (t->done) t->done(std::move(*t->response));
        } else {
            t->failure.description = describe(t->failure.kind);
            std::string shown = t->params.url;
            if (t->params.secretQuery) shown = shown.substr(0, shown.find('?')) + "?...";
            trace("HTTP " + shown + " failed: " + t->failure.description + ": " + t->failure.message);
            if (t->failed) t->failed(std::move(t->failure));
        }
    }
    pumping_ = false;
}

bool CurlHttpClient::settle(const std::function<bool()>& stop) {
    // From inside a completion the outer pump delivers; waiting here would never end.
    if (pumping_) return true;
    pump();
    while (!transfers_.empty()) {
        if (stop && stop()) return false;
        // Short polls, so a stop is heard soon; curl's own timeouts end a silent transfer.
        curl_multi_poll(asMulti(multi_), nullptr, 0, 50, nullptr);
        pump();
    }
    // Asked once more, so a stop raised by the last callbacks still gives false.
    return !(stop && stop());
}

void CurlHttpClient::drop(uint64_t id) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    // curl must let go of the handle before the erase destroys it. An id left behind in the batch
    // is skipped by pump().
    if (it->second->easy && !it->second->finished) curl_multi_remove_handle(asMulti(multi_), it->second->easy);
    transfers_.erase(it);
}

}  // namespace glimmer
