/*
 * Turns downloaded bytes into RGBA surfaces and supplies the parts of HTTP that need no transport:
 * the request handle, and the text and picture shortcuts over the virtual send(). A picture
 * request is an ordinary request whose response handler decodes the body, so decoding runs
 * wherever the client delivers its callbacks. A handle reaches its client through a weak pointer
 * and may outlive it; cancelling then only clears the handle.
 */
#include "platform/services/HttpClient.h"

#include <SDL.h>
#include <SDL_image.h>

#include <mutex>

namespace glimmer {

DecodedPicture::DecodedPicture(SDL_Surface* surface) : surface_(surface) {}

void DecodedPicture::Free::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

int DecodedPicture::width() const { return surface_ ? surface_->w : 0; }
int DecodedPicture::height() const { return surface_ ? surface_->h : 0; }

DecodedPicture decodePicture(const std::string& bytes) {
    static std::once_flag init;
    std::call_once(init, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
    if (bytes.empty()) return {};
    // The stream reads the bytes in place, without a copy, so it has to be closed before the
    // caller's string goes away.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return {};
    // Bytes from the network reach only the decoders of the web's own picture formats.
    if (!IMG_isPNG(rw) && !IMG_isJPG(rw) && !IMG_isGIF(rw) && !IMG_isWEBP(rw)) {
        SDL_RWclose(rw);
        SDL_SetError("not a PNG, JPEG, GIF or WebP picture");
        return {};
    }
    // The 1 hands the stream over: IMG_Load_RW closes it on success and failure alike.
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (!loaded) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // The conversion made a separate surface, so the loaded one goes whether or not that worked; a
    // null result becomes an empty picture.
    SDL_FreeSurface(loaded);
    return DecodedPicture(rgba);
}

const char* describe(HttpFailure::Kind kind) {
    switch (kind) {
        case HttpFailure::Kind::BadAddress: return "bad address";
        case HttpFailure::Kind::Network: return "network error";
        case HttpFailure::Kind::Timeout: return "timeout";
        case HttpFailure::Kind::TooLarge: return "body too large";
        case HttpFailure::Kind::Status: return "http status";
        case HttpFailure::Kind::NotAPicture: return "not a picture";
    }
    return "error";
}

HttpRequest& HttpRequest::operator=(HttpRequest&& o) noexcept {
    if (this != &o) {
        // The request held so far is cancelled, just as if its handle had been destroyed.
        cancel();
        owner_ = std::move(o.owner_);
        id_ = o.id_;
        o.owner_.reset();
        o.id_ = 0;
    }
    return *this;
}

void HttpRequest::cancel() {
    if (auto owner = owner_.lock()) owner->cancel(id_);
    owner_.reset();
    id_ = 0;
}

bool HttpRequest::active() const {
    auto owner = owner_.lock();
    return owner && owner->active(id_);
}

HttpRequest HttpClient::getText(std::string url, OnResponse done, OnFailure failed) {
    HttpRequestParams params;
    params.url = std::move(url);
    return send(std::move(params), std::move(done), std::move(failed));
}

HttpRequest HttpClient::getPicture(std::string url, OnPicture done, OnFailure failed) {
    HttpRequestParams params;
    params.url = std::move(url);
    // Both callbacks travel in the response handler; the failure one is also needed directly.
    auto onFail = std::make_shared<OnFailure>(std::move(failed));
    return send(
        std::move(params),
        [done = std::move(done), onFail](const HttpResponse& r) {
            DecodedPicture p = decodePicture(r.body);
            if (p) {
                if (done) done(std::move(p));
                return;
            }
            HttpFailure f;
            f.kind = HttpFailure::Kind::NotAPicture;
            f.status = r.status;
            f.url = r.url;
            f.description = describe(f.kind);
            // decodePicture leaves its reason in SDL's error text, but returns before setting one
            // when the body is empty.
            f.message = r.body.empty() ? "empty body" : IMG_GetError();
            if (*onFail) (*onFail)(std::move(f));
        },
        [onFail](HttpFailure f) {
            if (*onFail) (*onFail)(std::move(f));
        });
}

bool HttpClient::settle(const std::function<bool()>& stop) {
    pump();
    return !(stop && stop());
}

}  // namespace glimmer
