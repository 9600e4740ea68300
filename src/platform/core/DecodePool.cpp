/*
 * Reads picture files on worker threads and holds each result until it is taken, expires or is
 * pushed out by the byte cap. A job goes from Queued to Running to Done in jobs_, while queue_
 * holds only keys, some of which may outlive their job. One mutex, m_, guards all of this and is
 * released only while waiting or reading a file. After either, an iterator into jobs_ may be stale
 * and the key must be looked up again.
 */
#include "platform/core/DecodePool.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/Pixels.h"

namespace glimmer {

namespace {
// Hit tests need no finer grid than this many cells on a picture's long side.
constexpr double kMaskCells = 1024;

// Counts the pixel rows at their full pitch plus the mask; this is what the byte cap is measured
// against.
size_t bytesOf(const PictureDecode& d) {
    size_t n = d.mask.size();
    if (d.surface) n += size_t(d.surface->h) * size_t(d.surface->pitch);
    return n;
}

// A file drawn at two logical sizes has a mask for each.
std::string jobKey(const std::string& file, double w, double h) {
    return file + '\n' + std::to_string(w) + 'x' + std::to_string(h);
}

std::mutex g_sharedLock;
std::unique_ptr<DecodePool> g_shared;
}  // namespace

// One cell covers a whole number of logical units, at least 1. For 3000 x 1500 the cell is
// ceil(3000 / 1024) = 3, giving a grid of 1000 x 500; a 300 x 200 picture keeps 300 x 200.
void maskGrid(double w, double h, int& maskW, int& maskH) {
    double cell = std::max(1.0, std::ceil(std::max(w, h) / kMaskCells));
    maskW = std::max(1, int(std::lround(w / cell)));
    maskH = std::max(1, int(std::lround(h / cell)));
}

void addMask(PictureDecode& d, double w, double h) {
    const SDL_Surface* s = d.surface.get();
    // Leaves masked false, which adoptMask() and maskOf() take to mean that there is no mask to
    // use.
    if (!s || w <= 0 || h <= 0 || s->w <= 0 || s->h <= 0) return;
    maskGrid(w, h, d.maskW, d.maskH);
    d.mask = alphaMask(*s, d.maskW, d.maskH);
    d.opaque = fullyOpaque(*s);
    d.masked = true;
}

PictureDecode decodePicture(const std::string& file, double w, double h, bool withMask) {
    PictureDecode d;
    SDL_Surface* raw = IMG_Load(file.c_str());
    if (!raw) {
        // Read at once and on this thread, since SDL keeps its error message per thread.
        d.error = IMG_GetError();
        return d;
    }
    d.loaded = true;
    d.surface = toStraightRgba(raw);
    SDL_FreeSurface(raw);
    if (withMask) addMask(d, w, h);
    return d;
}

// At least one worker, or queued jobs would have nobody to run them.
DecodePool::DecodePool(Config c) : config_(std::move(c)) { config_.threads = std::max(1, config_.threads); }

DecodePool::~DecodePool() {
    {
        std::lock_guard lock(m_);
        // Set under the lock, so a worker cannot check the flag, miss the change and then sleep
        // through the notify.
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

DecodePool& DecodePool::shared() {
    std::lock_guard lock(g_sharedLock);
    if (!g_shared) {
        Config c;
        // The main thread draws meanwhile: a core is left for it.
        c.threads = std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 4);
        g_shared = std::make_unique<DecodePool>(std::move(c));
    }
    return *g_shared;
}

void DecodePool::stopShared() {
    // Declared before the lock and so destroyed after it is released: joining the workers does not
    // hold up other callers of shared().
    std::unique_ptr<DecodePool> gone;
    std::lock_guard lock(g_sharedLock);
    gone = std::move(g_shared);
}

int64_t DecodePool::now() const {
    // Called with m_ held, so a custom clock must not call back into the pool.
    if (config_.clock) return config_.clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void DecodePool::start() {
    // The readers load on first use, which is no job for two threads at once.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_WEBP);
    // SDL shares one description per pixel format, made on first use: the one every decode ends
    // in is made here, before the threads, and kept, so no two threads race to make it.
    static const SDL_PixelFormat* const rgba = SDL_AllocFormat(SDL_PIXELFORMAT_RGBA32);
    (void)rgba;
    for (int i = 0; i < config_.threads; ++i)
        threads_.emplace_back([this] {
            work();
            // SDL keeps a failed read's message per thread; SDL's own threads free theirs.
            SDL_TLSCleanup();
        });
}

void DecodePool::prefetch(const std::string& file, double w, double h) {
    std::lock_guard lock(m_);
    if (stopping_) return;
    // Comes before the lookup, so an expired decode does not pass for one already asked for.
    trim();
    std::string key = jobKey(file, w, h);
    if (jobs_.count(key)) return;
    // Started under the lock: the new workers block on m_ until the job below is in both the table
    // and the queue.
    if (threads_.empty()) start();
    Job& j = jobs_[key];
    j.file = file;
    j.w = w, j.h = h;
    queue_.push_back(std::move(key));
    wake_.notify_one();
}

void DecodePool::work() {
    std::unique_lock lock(m_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        std::string key = std::move(queue_.front());
        queue_.pop_front();
        auto it = jobs_.find(key);
        // Taken over by its picture meanwhile.
        if (it == jobs_.end() || it->second.state != State::Queued) continue;
        decode(it, lock);
    }
}

void DecodePool::decode(std::unordered_map<std::string, Job>::iterator it, std::unique_lock<std::mutex>& lock) {
    it->second.state = State::Running;
    ++running_;
    // Copied while still locked, because inserts by other threads can rehash the table and
    // invalidate the iterator during the read.
    std::string key = it->first, file = it->second.file;
    double w = it->second.w, h = it->second.h;
    lock.unlock();
    PictureDecode d = decodePicture(file, w, h, true);
    lock.lock();
    --running_;
    // A running job stays in the table until it is done: nothing else removes it.
    it = jobs_.find(key);
    it->second.result = std::move(d);
    it->second.state = State::Done;
    it->second.doneAt = now();
    // Tells apart decodes that end in the same millisecond when trim() looks for the oldest.
    it->second.order = ++order_;
    it->second.bytes = bytesOf(it->second.result);
    readyBytes_ += it->second.bytes;
    // May drop the very job just finished: 4000 x 3000 pixels take 48,000,000 bytes, above the
    // default cap of 33,554,432. Whoever waits for it then finds the key gone.
    trim();
    // Waiters may be after different keys, so all are woken to check their own.
    done_.notify_all();
}

void DecodePool::drop(std::unordered_map<std::string, Job>::iterator it) {
    // The size is the one recorded at the end of the decode, so the total stays right even after
    // take() has moved the result out.
    readyBytes_ -= it->second.bytes;
    jobs_.erase(it);
}

void DecodePool::trim() {
    int64_t t = now();
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        // Fetched first, because drop() invalidates the iterator it erases.
        auto next = std::next(it);
        if (it->second.state == State::Done && t - it->second.doneAt >= config_.keepMs) {
            drop(it);
            ++dropped_;
        }
        it = next;
    }
    // Only finished jobs hold counted bytes, so queued and running ones are left alone here.
    while (readyBytes_ > config_.byteCap) {
        auto oldest = jobs_.end();
        for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
            if (it->second.state == State::Done && (oldest == jobs_.end() || it->second.order < oldest->second.order))
                oldest = it;
        if (oldest == jobs_.end()) break;
        drop(oldest);
        ++dropped_;
    }
}

std::optional<PictureDecode> DecodePool::take(const std::string& file, double w, double h) {
    std::unique_lock lock(m_);
    trim();
    std::string key = jobKey(file, w, h);
    auto it = jobs_.find(key);
    if (it == jobs_.end()) return std::nullopt;
    if (it->second.state == State::Queued) {
        // The key stays in queue_. A worker that reaches it finds no queued job and moves on, or
        // serves a newer request for the same file.
        jobs_.erase(it);
        return std::nullopt;
    }
    done_.wait(lock, [&] {
        // Looked up on each wake, as the job may have been dropped or taken by another caller
        // while the lock was released.
        it = jobs_.find(key);
        return it == jobs_.end() || it->second.state == State::Done;
    });
    if (it == jobs_.end()) return std::nullopt;
    PictureDecode d = std::move(it->second.result);
    drop(it);
    return d;
}

bool DecodePool::ready(const std::string& file, double w, double h) const {
    std::lock_guard lock(m_);
    auto it = jobs_.find(jobKey(file, w, h));
    return it != jobs_.end() && it->second.state == State::Done;
}

bool DecodePool::maskOf(const std::string& file, double w, double h, std::vector<uint8_t>& mask, int& maskW,
                        int& maskH, bool& opaque) {
    std::unique_lock lock(m_);
    trim();
    std::string key = jobKey(file, w, h);
    auto it = jobs_.find(key);
    if (it == jobs_.end()) return false;
    // Read here rather than wait for the queue; the pixels stay for the frame that draws them.
    if (it->second.state == State::Queued) decode(it, lock);
    done_.wait(lock, [&] {
        it = jobs_.find(key);
        return it == jobs_.end() || it->second.state == State::Done;
    });
    // A file that could not be read has no mask. Its job stays, so the failure still reaches the
    // picture through take().
    if (it == jobs_.end() || !it->second.result.masked) return false;
    // Copied, not moved: take() later hands out the same result, mask included.
    mask = it->second.result.mask;
    maskW = it->second.result.maskW, maskH = it->second.result.maskH;
    opaque = it->second.result.opaque;
    return true;
}

void DecodePool::waitIdle() {
    std::unique_lock lock(m_);
    done_.wait(lock, [&] {
        if (running_) return false;
        // Keys whose job was taken over or finished may linger in the queue and do not count as
        // work.
        for (auto& k : queue_)
            if (auto it = jobs_.find(k); it != jobs_.end() && it->second.state == State::Queued) return false;
        return true;
    });
}

size_t DecodePool::readyBytes() const {
    std::lock_guard lock(m_);
    return readyBytes_;
}

size_t DecodePool::dropped() const {
    std::lock_guard lock(m_);
    return dropped_;
}

}  // namespace glimmer
