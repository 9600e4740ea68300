/*
 * Encodes a picture to PNG in memory by giving SDL_image a custom stream whose writes append to
 * the caller's vector. encodePng wraps the pixels in a surface, converts it if alpha is to be
 * dropped, and lets the encoder drive the stream callbacks. When it returns an error, the vector
 * is left empty, so half a PNG is never handed on.
 */
#include <SDL.h>
#include <SDL_image.h>

#include "platform/services/Files.h"

namespace glimmer {

namespace {

// An SDL stream that appends to a byte vector.
size_t appendWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
    auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size * count);
    // SDL expects the number of items written, not bytes.
    return count;
}
Sint64 appendSize(SDL_RWops* rw) { return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1)->size()); }
Sint64 appendSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    // Encoders only ask where they are; the stream cannot go back.
    Sint64 end = appendSize(rw);
    // Moving by 0 from the current place or the end is how SDL asks for the position; here both
    // are the vector's size.
    if ((whence == RW_SEEK_CUR || whence == RW_SEEK_END) && offset == 0) return end;
    if (whence == RW_SEEK_SET && offset == end) return end;
    return SDL_SetError("append-only stream");
}
size_t noRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
int closeStream(SDL_RWops* rw) {
    // Frees only the stream; the vector belongs to the caller.
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

std::string encodePng(const uint8_t* rgba, int width, int height, int pitch, bool opaque, std::vector<uint8_t>& out) {
    out.clear();
    // A pitch above width * 4 is fine and means padded rows; a smaller one would make rows
    // overlap.
    if (!rgba || width <= 0 || height <= 0 || pitch < width * 4)
        return "bad picture: " + std::to_string(width) + "x" + std::to_string(height) + " pitch " + std::to_string(pitch);

    // The surface borrows the caller's pixels without copying them, so they must stay valid until
    // it is freed. RGBA32 means the bytes R, G, B, A in memory on either byte order.
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, pitch,
                                                          SDL_PIXELFORMAT_RGBA32);
    if (!src) return SDL_GetError();
    // Without alpha the file is smaller and no viewer shows a see-through picture.
    SDL_Surface* pic = opaque ? SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGB24, 0) : src;
    if (!pic) {
        std::string err = SDL_GetError();
        SDL_FreeSurface(src);
        return err;
    }
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        std::string err = SDL_GetError();
        // Without conversion `pic` is `src` itself, and freeing both would free it twice.
        if (pic != src) SDL_FreeSurface(pic);
        SDL_FreeSurface(src);
        return err;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = appendSize;
    rw->seek = appendSeek;
    rw->read = noRead;
    rw->write = appendWrite;
    rw->close = closeStream;
    rw->hidden.unknown.data1 = &out;
    // The last argument makes SDL_image close the stream, which runs closeStream, so `rw` must not
    // be used or freed afterwards.
    int rc = IMG_SavePNG_RW(pic, rw, 1);
    // The message is copied before the surfaces are freed, since later SDL calls may overwrite it.
    std::string err = rc == 0 ? std::string() : std::string(IMG_GetError());
    if (pic != src) SDL_FreeSurface(pic);
    SDL_FreeSurface(src);
    if (!err.empty()) out.clear();
    return err;
}

}  // namespace glimmer
