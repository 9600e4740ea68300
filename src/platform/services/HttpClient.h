#pragma once
// HTTP for text documents and pictures, delivered on the game thread.
//
//   CurlHttpClient http;                      // or RecordingHttpClient in tests
//   req_ = http.getText(url,
//       [self = weak()](HttpResponse r) { if (auto s = self.lock()) s->parse(r.body); },
//       [](HttpFailure f) { trace(f.message); });
//   ...every frame: http.pump();
//
// Completions and failures run only from pump(). The returned HttpRequest cancels its request
// when it is destroyed, so keep it in the owner: an owner that is gone is never called back.
// release() lets a request run on without a handle (fire and forget).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct SDL_Surface;

namespace glimmer {

// A decoded picture, RGBA32, owned.
class DecodedPicture {
public:
    DecodedPicture() = default;
    explicit DecodedPicture(SDL_Surface* surface);  // takes ownership
    SDL_Surface* surface() const { return surface_.get(); }
    int width() const;
    int height() const;
    explicit operator bool() const { return surface_ != nullptr; }

private:
    struct Free { void operator()(SDL_Surface* s) const; };
    std::unique_ptr<SDL_Surface, Free> surface_;
};

// PNG, JPEG, GIF or WebP; an empty picture for anything else.
DecodedPicture decodePicture(const std::string& bytes);

struct HttpLimits {
    int64_t connectTimeoutMs = 10000;
    int64_t idleTimeoutMs = 15000;     // no byte for this long ends the transfer
    int64_t totalTimeoutMs = 30000;
    std::size_t maxBodyBytes = 8u << 20;
    int maxRedirects = 5;
};

enum class HttpMethod { Get, Head, Post };

struct HttpRequestParams {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::string body;          // Post only
    std::string contentType;   // Post only
    std::optional<HttpLimits> limits;  // else the client's own
    bool secretQuery = false;  // the query carries a key: trace lines show the address without it
};

struct HttpResponse {
    long status = 0;
    std::string url;           // after redirects
    std::string contentType;
    std::string body;
};

struct HttpFailure {
    enum class Kind { BadAddress, Network, Timeout, TooLarge, Status, NotAPicture };
    Kind kind = Kind::Network;
    long status = 0;           // the server's status when it answered
    std::string url;
    std::string description;   // a short name of the kind ("timeout", "http status", ...)
    std::string message;       // the detail
};

const char* describe(HttpFailure::Kind kind);

class HttpClient;

// Owning handle of one request: destroying it cancels the request and its callbacks.
class HttpRequest {
public:
    struct Canceller {
        virtual ~Canceller() = default;
        virtual void cancel(uint64_t id) = 0;
        virtual bool active(uint64_t id) const = 0;
    };

    HttpRequest() = default;
    HttpRequest(std::weak_ptr<Canceller> owner, uint64_t id) : owner_(std::move(owner)), id_(id) {}
    HttpRequest(HttpRequest&& o) noexcept { *this = std::move(o); }
    HttpRequest& operator=(HttpRequest&& o) noexcept;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest() { cancel(); }

    void cancel();
    void release() { owner_.reset(); id_ = 0; }
    // Still waiting for its completion (false once its callback has run).
    bool active() const;
    uint64_t id() const { return id_; }

private:
    std::weak_ptr<Canceller> owner_;
    uint64_t id_ = 0;
};

class HttpClient {
public:
    using OnResponse = std::function<void(HttpResponse)>;
    using OnPicture = std::function<void(DecodedPicture)>;
    using OnFailure = std::function<void(HttpFailure)>;

    virtual ~HttpClient() = default;

    // A status of 400 or above is a failure of kind Status, with the body dropped.
    [[nodiscard]] virtual HttpRequest send(HttpRequestParams params, OnResponse done, OnFailure failed) = 0;
    // Drive transfers and run due callbacks; never blocks. Called once a frame.
    virtual void pump() = 0;
    // Requests not yet called back.
    virtual std::size_t pending() const = 0;
    // Blocks in real time until nothing is in flight, delivering each completion as it comes,
    // so virtual time never runs ahead of the network (headless runs). A completion that starts
    // another request is waited for too; every transfer ends within its own timeouts. `stop`,
    // asked between rounds, ends the wait early: false then. Where answers need no waiting
    // (the recorder) it is one pump.
    virtual bool settle(const std::function<bool()>& stop = {});

    [[nodiscard]] HttpRequest getText(std::string url, OnResponse done, OnFailure failed);
    [[nodiscard]] HttpRequest getPicture(std::string url, OnPicture done, OnFailure failed);
};

}  // namespace glimmer
