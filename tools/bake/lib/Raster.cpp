/*
 * Turns SVG text into pixels, then edits and stores those pixels. An Svg owns one librsvg handle
 * for its whole life; its render draws on a cairo surface and passes the premultiplied words to
 * fromPremultiplied, and the resulting Image is what the other functions take. The tint, hue, hole
 * and bleed steps change an Image in place. Bleeding has to follow hue rotation, which skips
 * pixels with alpha 0 and would leave bled colours at the old hue. The PNG and WebP writers share
 * just a counter for temporary names; failures in reading, drawing or writing surface as
 * std::runtime_error.
 */
#include "Raster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <png.h>
#include <webp/decode.h>
#include <webp/encode.h>

namespace glimmer::bake {

namespace {
// The class holds a void pointer so that its header needs no librsvg include; the cast back
// happens here.
RsvgHandle* asHandle(void* h) { return static_cast<RsvgHandle*>(h); }
}  // namespace

// Takes ownership of the new handle only after parsing has succeeded. A throw from here runs no
// destructor, so the error object has to be freed by hand once its message is copied.
Svg::Svg(const std::string& bytes) {
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(bytes.data()),
                                              bytes.size(), &err);
    if (!h) {
        std::string msg = err ? err->message : "unreadable SVG";
        if (err) g_error_free(err);
        throw std::runtime_error("broken SVG: " + msg);
    }
    // The resolution turns physical units into pixels, so it must be set before a size is asked
    // for or anything is drawn: at 96, a width of 1in counts as 96 pixels.
    rsvg_handle_set_dpi(h, 96.0);
    handle_ = h;
}

Svg::~Svg() {
    if (handle_) g_object_unref(asHandle(handle_));
}

// Leaves w and h untouched when it returns false, so a caller must check the result before using
// them.
bool Svg::intrinsicSize(double& w, double& h) const {
    gdouble pw = 0, ph = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(asHandle(handle_), &pw, &ph) && pw > 0 && ph > 0) {
        w = pw;
        h = ph;
        return true;
    }
    // The pixel query fails for sizes that cannot be resolved alone, such as percentages. The
    // viewBox then stands in: "0 0 36 36" without a usable width and height gives 36 by 36.
    gboolean hasW = false, hasH = false, hasViewBox = false;
    RsvgLength lw{}, lh{};
    RsvgRectangle vb{};
    rsvg_handle_get_intrinsic_dimensions(asHandle(handle_), &hasW, &lw, &hasH, &lh, &hasViewBox, &vb);
    if (hasViewBox && vb.width > 0 && vb.height > 0) {
        w = vb.width;
        h = vb.height;
        return true;
    }
    return false;
}

// The viewport covers the whole document, while the surface is only as large as the crop; the
// translation puts the crop's corner at the origin and cairo drops what falls outside. With lw
// 100, a crop at x 10 of width 20 and scale 2, the surface is 40 pixels wide, the drawing moves
// left by 20 and the viewport is 200 wide.
Image Svg::render(double lw, double lh, const Box& crop, double scale) const {
    // Rounding could give an empty surface: a crop 0.2 units wide at scale 1 rounds to 0, so each
    // side is held to at least one pixel.
    const int pw = std::max(1, int(std::lround(crop.w * scale)));
    const int ph = std::max(1, int(std::lround(crop.h * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw std::runtime_error("cannot make a " + std::to_string(pw) + "x" + std::to_string(ph) + " surface");
    }
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, -crop.x * scale, -crop.y * scale);
    RsvgRectangle viewport{0, 0, lw * scale, lh * scale};
    GError* err = nullptr;
    const bool ok = rsvg_handle_render_document(asHandle(handle_), cr, &viewport, &err);
    cairo_destroy(cr);
    if (!ok) {
        std::string msg = err ? err->message : "render failed";
        if (err) g_error_free(err);
        cairo_surface_destroy(surface);
        throw std::runtime_error("cannot render SVG: " + msg);
    }
    // Cairo requires a flush before its pixels are read directly. The pixels are copied into the
    // Image, so the surface can be destroyed right after.
    cairo_surface_flush(surface);
    Image img = fromPremultiplied(cairo_image_surface_get_data(surface), pw, ph,
                                  cairo_image_surface_get_stride(surface));
    cairo_surface_destroy(surface);
    return img;
}

// Undoes the multiplication by alpha, rounding to nearest by adding half the divisor. `stride` is
// in bytes and may exceed width * 4, so rows are found through it. With alpha 128 and a stored
// channel of 64, (64 * 255 + 64) / 128 gives 128.
Image fromPremultiplied(const uint8_t* data, int width, int height, int stride) {
    Image img(width, height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint8_t* o = img.at(x, y);
            o[3] = uint8_t(a);
            // Alpha 0 holds no colour to recover and would divide by zero.
            if (a == 0) {
                o[0] = o[1] = o[2] = 0;
                continue;
            }
            const uint32_t c[3] = {(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff};
            // A channel larger than its alpha would come out above 255 and wrap in the narrowing
            // cast, hence the cap.
            for (int i = 0; i < 3; ++i) o[i] = uint8_t(std::min<uint32_t>(255, (c[i] * 255 + a / 2) / a));
        }
    }
    return img;
}

// Transparent pixels take the colour too, so a tinted picture has no black left under its edges.
void applyTint(Image& img, uint32_t rgb) {
    const uint8_t r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = r;
        img.rgba[i + 1] = g;
        img.rgba[i + 2] = b;
    }
}

// Works in two passes: the first finds the outermost painted pixels of each row and column, the
// second fills what lies strictly between them. In a row painted at x 2 and x 6 only, pixels 3, 4
// and 5 become opaque. Painted pixels keep their own colour and alpha, and a picture with nothing
// painted is left as it is.
void fillHoles(Image& img, uint8_t painted) {
    const int w = img.width, h = img.height;
    if (w <= 0 || h <= 0) return;
    auto alpha = [&](int x, int y) { return img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]; };
    // The painted extent of every row and column, read before anything changes.
    std::vector<int> rowLo(size_t(h), w), rowHi(size_t(h), -1), colLo(size_t(w), h), colHi(size_t(w), -1);
    uint64_t sum[3] = {0, 0, 0}, count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (alpha(x, y) < painted) continue;
            rowLo[size_t(y)] = std::min(rowLo[size_t(y)], x);
            rowHi[size_t(y)] = std::max(rowHi[size_t(y)], x);
            colLo[size_t(x)] = std::min(colLo[size_t(x)], y);
            colHi[size_t(x)] = std::max(colHi[size_t(x)], y);
            const uint8_t* px = &img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            for (int c = 0; c < 3; ++c) sum[c] += px[c];
            ++count;
        }
    if (count == 0) return;
    const uint8_t mean[3] = {uint8_t(sum[0] / count), uint8_t(sum[1] / count), uint8_t(sum[2] / count)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows and columns without painted pixels still hold their starting values (low at the
            // size, high at -1), so both tests fail there and nothing is filled.
            const bool inRow = x > rowLo[size_t(y)] && x < rowHi[size_t(y)];
            const bool inColumn = y > colLo[size_t(x)] && y < colHi[size_t(x)];
            uint8_t* px = &img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            if (px[3] >= painted || !(inRow || inColumn)) continue;
            // A faint pixel below the threshold keeps its own colour and only gains alpha; the
            // mean is for pixels that have no visible colour.
            if (px[3] == 0) std::copy(mean, mean + 3, px);
            px[3] = 255;
        }
}

// Goes from RGB to hue, chroma and maximum, turns the hue and comes back. The angle is first
// brought into 0 to 360, so -90 acts as 270, and a full turn returns early with every byte
// unchanged.
void rotateHue(Image& img, double degrees) {
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0) turn += 360.0;
    if (turn == 0) return;
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        if (img.rgba[i + 3] == 0) continue;
        const double r = img.rgba[i] / 255.0, g = img.rgba[i + 1] / 255.0, b = img.rgba[i + 2] / 255.0;
        const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
        const double chroma = mx - mn;
        // Greys have no hue, and the divisions below need a chroma above zero.
        if (chroma <= 0) continue;
        double h;
        if (mx == r)
            h = std::fmod((g - b) / chroma, 6.0);
        else if (mx == g)
            h = (b - r) / chroma + 2.0;
        else
            h = (r - g) / chroma + 4.0;
        // The sector number can be negative when red is the maximum and blue exceeds green:
        // magenta gives -1, so -60 degrees before the turn. With a turn of 30 that is -30, which
        // the wrap below makes 330.
        h = h * 60.0 + turn;
        h = std::fmod(h, 360.0);
        if (h < 0) h += 360.0;
        // Back from (hue, chroma, max): the value and saturation of the pixel stay as they were.
        const double hp = h / 60.0;
        // x is the middle channel's share, rising and falling within each pair of 60-degree
        // sectors. Pure red turned by 120 has hp 2 and x 0, lands in case 2 and becomes pure
        // green.
        const double x = chroma * (1.0 - std::fabs(std::fmod(hp, 2.0) - 1.0));
        double r1 = 0, g1 = 0, b1 = 0;
        switch (int(hp) % 6) {
            case 0: r1 = chroma; g1 = x; break;
            case 1: r1 = x; g1 = chroma; break;
            case 2: g1 = chroma; b1 = x; break;
            case 3: g1 = x; b1 = chroma; break;
            case 4: r1 = x; b1 = chroma; break;
            default: r1 = chroma; b1 = x; break;
        }
        const double m = mx - chroma;
        img.rgba[i] = uint8_t(std::lround(std::clamp(r1 + m, 0.0, 1.0) * 255.0));
        img.rgba[i + 1] = uint8_t(std::lround(std::clamp(g1 + m, 0.0, 1.0) * 255.0));
        img.rgba[i + 2] = uint8_t(std::lround(std::clamp(b1 + m, 0.0, 1.0) * 255.0));
    }
}

// A lone visible pixel at (3, 5) gives 3, 5, 4, 6. On false the outputs hold the starting values,
// which form no usable rectangle.
bool opaqueBounds(const Image& img, int& x0, int& y0, int& x1, int& y1) {
    x0 = img.width;
    y0 = img.height;
    x1 = -1;
    y1 = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.at(x, y)[3] > 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return false;
    ++x1;  // exclusive ends
    ++y1;
    return true;
}

// Spreads colour outward in rings. The first frontier is every transparent pixel touching a
// visible one, and each finished ring seeds the next until `layers` is reached or no untouched
// pixel is left.
void bleed(Image& img, int layers) {
    const int w = img.width, h = img.height;
    if (w == 0 || h == 0) return;
    // State on a grid padded by one pixel, so neighbour lookups need no bounds checks:
    // 0 untouched, 1 has colour, 2 queued for the current layer, 3 border.
    const int pw = w + 2;
    std::vector<uint8_t> state(size_t(pw) * size_t(h + 2), 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) state[size_t(y + 1) * pw + x + 1] = img.at(x, y)[3] > 0 ? 1 : 0;
    // The eight neighbours as index steps in the padded grid. For w 3 the grid is 5 wide, so pixel
    // (0, 0) has index 6, and 6 % 5 - 1 and 6 / 5 - 1 lead back to it.
    const int offsets[8] = {-pw - 1, -pw, -pw + 1, -1, 1, pw - 1, pw, pw + 1};
    std::vector<int> frontier, next;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = (y + 1) * pw + x + 1;
            if (state[i] != 0) continue;
            for (int o : offsets)
                if (state[i + o] == 1) {
                    frontier.push_back(i);
                    break;
                }
        }
    for (int i : frontier) state[i] = 2;
    // Layer by layer: a pixel takes the alpha-weighted mean of neighbours coloured in earlier
    // layers only, so the result does not depend on the order inside a layer.
    std::vector<uint8_t> colours;
    for (int layer = 0; layer < layers && !frontier.empty(); ++layer) {
        colours.resize(frontier.size() * 3);
        for (size_t k = 0; k < frontier.size(); ++k) {
            const int i = frontier[k];
            uint32_t sum[3] = {0, 0, 0}, weight = 0;
            for (int o : offsets) {
                const int n = i + o;
                if (state[n] != 1) continue;
                const int nx = n % pw - 1, ny = n / pw - 1;
                const uint8_t* p = img.at(nx, ny);
                // Pixels coloured by an earlier ring still have alpha 0; counting them as 1 lets
                // them pass colour on and keeps the total weight above zero.
                const uint32_t wt = p[3] > 0 ? p[3] : 1;
                sum[0] += p[0] * wt;
                sum[1] += p[1] * wt;
                sum[2] += p[2] * wt;
                weight += wt;
            }
            // Rounded to nearest: neighbours of 200 at alpha 255 and 100 at alpha 85 give (59500 +
            // 170) / 340, which is 175.
            for (int c = 0; c < 3; ++c) colours[k * 3 + c] = uint8_t((sum[c] + weight / 2) / weight);
        }
        next.clear();
        // Colours are written and states set to 1 only after the whole ring is computed; doing it
        // in the loop above would let pixels of one ring feed each other.
        for (size_t k = 0; k < frontier.size(); ++k) {
            const int i = frontier[k];
            uint8_t* p = img.at(i % pw - 1, i / pw - 1);
            p[0] = colours[k * 3];
            p[1] = colours[k * 3 + 1];
            p[2] = colours[k * 3 + 2];
            state[i] = 1;
        }
        for (int i : frontier)
            for (int o : offsets)
                if (state[i + o] == 0) {
                    // Marking at once keeps a pixel that touches several ring pixels from being
                    // queued twice.
                    state[i + o] = 2;
                    next.push_back(i + o);
                }
        frontier.swap(next);
    }
}

namespace {
// unique_ptr calls this for non-null pointers only, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Gives each write in this process its own temporary name, even when several threads write the
// same path.
std::atomic<unsigned> tmpCounter{0};
}  // namespace

void writePng(const Image& img, const std::filesystem::path& path) {
    auto tmp = path;
    tmp += ".tmp" + std::to_string(tmpCounter.fetch_add(1));
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(tmp.c_str(), "wb"));
    if (!f) throw std::runtime_error("cannot write " + tmp.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng: out of memory");
    }
    // libpng reports errors by jumping back here. A jump runs no destructors, so the code from
    // here to png_write_end must not create objects that need one. The file is closed before it is
    // removed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        f.reset();
        std::filesystem::remove(tmp);
        throw std::runtime_error("libpng failed writing " + path.string());
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, png_uint_32(img.width), png_uint_32(img.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (int y = 0; y < img.height; ++y) png_write_row(png, const_cast<png_bytep>(img.at(0, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(f.get()) != 0) throw std::runtime_error("cannot write " + tmp.string());
    // Closed before the rename, so the final name only ever receives a finished file. The
    // temporary file sits in the same directory, which keeps the rename within one file system.
    f.reset();
    std::filesystem::rename(tmp, path);
}

Image readPng(const std::filesystem::path& path) {
    png_image pi{};
    pi.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&pi, path.c_str()))
        throw std::runtime_error("cannot read PNG " + path.string());
    // Set between the two calls: the first fills in the header's own format, and the second
    // converts to whatever is set here. A row stride of 0 below means tightly packed rows, as
    // Image stores them.
    pi.format = PNG_FORMAT_RGBA;
    Image img(int(pi.width), int(pi.height));
    if (!png_image_finish_read(&pi, nullptr, img.rgba.data(), 0, nullptr)) {
        png_image_free(&pi);
        throw std::runtime_error("cannot decode PNG " + path.string());
    }
    return img;
}

void writeWebp(const Image& img, const std::filesystem::path& path) {
    WebPConfig config;
    if (!WebPConfigInit(&config)) throw std::runtime_error("libwebp: version mismatch");
    config.lossless = 1;
    // Without this the encoder may change the colour of fully transparent pixels, which would undo
    // what bleed wrote.
    config.exact = 1;
    // The effort that keeps nearly all of the gain at a small part of the highest one's time.
    config.quality = 75;
    config.method = 2;
    WebPPicture pic;
    if (!WebPPictureInit(&pic)) throw std::runtime_error("libwebp: version mismatch");
    // Must be set before the import, so that pixels are kept as ARGB for lossless coding and not
    // converted to YUV.
    pic.use_argb = 1;
    pic.width = img.width;
    pic.height = img.height;
    WebPMemoryWriter out;
    WebPMemoryWriterInit(&out);
    pic.writer = WebPMemoryWrite;
    pic.custom_ptr = &out;
    // Encoding goes to memory first, so an encoder failure leaves no file behind. The buffer in
    // `out` is released on each path below.
    bool ok = WebPPictureImportRGBA(&pic, img.rgba.data(), img.width * 4) && WebPEncode(&config, &pic);
    const int why = pic.error_code;
    WebPPictureFree(&pic);
    if (!ok) {
        WebPMemoryWriterClear(&out);
        throw std::runtime_error("libwebp failed (" + std::to_string(why) + ") writing " + path.string());
    }
    auto tmp = path;
    tmp += ".tmp" + std::to_string(tmpCounter.fetch_add(1));
    {
        std::unique_ptr<std::FILE, FileCloser> f(std::fopen(tmp.c_str(), "wb"));
        bool written = f && std::fwrite(out.mem, 1, out.size, f.get()) == out.size && std::fflush(f.get()) == 0;
        WebPMemoryWriterClear(&out);
        if (!written) {
            f.reset();
            std::filesystem::remove(tmp);
            throw std::runtime_error("cannot write " + tmp.string());
        }
    }
    std::filesystem::rename(tmp, path);
}

Image readWebp(const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (!f) throw std::runtime_error("cannot read WebP " + path.string());
    std::vector<uint8_t> bytes;
    uint8_t buf[1 << 16];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f.get())) > 0;) bytes.insert(bytes.end(), buf, buf + n);
    int w = 0, h = 0;
    // The header gives the size needed to allocate the Image before decoding; an empty file
    // already fails here.
    if (!WebPGetInfo(bytes.data(), bytes.size(), &w, &h)) throw std::runtime_error("cannot decode WebP " + path.string());
    Image img(w, h);
    if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), img.rgba.data(), img.rgba.size(), w * 4))
        throw std::runtime_error("cannot decode WebP " + path.string());
    return img;
}

}  // namespace glimmer::bake
