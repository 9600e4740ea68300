#pragma once
// Baked pictures decoded on a few threads of their own, ahead of the frame that draws them. A
// decode waits here until its picture takes it; one nobody takes within a short time, or past
// the byte cap, is dropped, and the picture then decodes on the spot as it would without us.
// Nothing here touches a renderer, a picture or the trace: results are handed over as values.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct SDL_Surface;

namespace glimmer {

// One file read into straight-alpha RGBA32, with the hit-test mask of the picture it is for.
struct PictureDecode {
    std::shared_ptr<SDL_Surface> surface;  // null when the file did not read
    bool loaded = false;                   // the file read (its pixels may still not convert)
    std::string error;                     // why not
    bool masked = false;                   // the mask below is made
    std::vector<uint8_t> mask;
    int maskW = 0, maskH = 0;
    bool opaque = false;
};

// The hit-test mask of a picture of logical size w x h from the decode's pixels.
void addMask(PictureDecode& d, double w, double h);
// The file read as a picture of logical size w x h, on whatever thread calls it.
PictureDecode decodePicture(const std::string& file, double w, double h, bool withMask);

class DecodePool {
public:
    struct Config {
        int threads = 3;
        size_t byteCap = size_t(32) << 20;  // decoded pixels waiting to be taken
        int64_t keepMs = 2000;               // a decode not taken this long after it ends is dropped
        std::function<int64_t()> clock;      // milliseconds; a steady clock unless told
    };
    explicit DecodePool(Config c);
    // Decodes under way end; those queued are not started.
    ~DecodePool();
    DecodePool(const DecodePool&) = delete;
    DecodePool& operator=(const DecodePool&) = delete;

    // The process's pool, its threads started on the first ask.
    static DecodePool& shared();
    // Ends the process's pool before the libraries it reads with go (a later ask starts it again).
    static void stopShared();

    // Queue the file for a picture of logical size w x h; nothing if it is already asked for.
    void prefetch(const std::string& file, double w, double h);
    // The decode of the file if it was asked for: waited for if under way, nothing if it was
    // dropped or not started yet (the caller then reads it itself, sooner than the queue would).
    std::optional<PictureDecode> take(const std::string& file, double w, double h);
    // The file's decode is done and waiting to be taken.
    bool ready(const std::string& file, double w, double h) const;
    // The mask of the file's decode once it ends, its pixels left for take(); false if the file
    // was not asked for or was dropped.
    bool maskOf(const std::string& file, double w, double h, std::vector<uint8_t>& mask, int& maskW, int& maskH,
                bool& opaque);

    // For tests and benchmarks: wait until nothing is queued or under way.
    void waitIdle();
    size_t readyBytes() const;
    size_t dropped() const;

private:
    enum class State { Queued, Running, Done };
    struct Job {
        State state = State::Queued;
        std::string file;
        double w = 0, h = 0;
        int64_t doneAt = 0;
        uint64_t order = 0;
        size_t bytes = 0;
        PictureDecode result;
    };
    void work();
    // Under the lock, released while the file is read.
    void decode(std::unordered_map<std::string, Job>::iterator it, std::unique_lock<std::mutex>& lock);
    void start();
    // Under the lock: decodes left too long, then the oldest past the cap, go.
    void trim();
    void drop(std::unordered_map<std::string, Job>::iterator it);
    int64_t now() const;

    Config config_;
    mutable std::mutex m_;
    std::condition_variable wake_, done_;
    std::unordered_map<std::string, Job> jobs_;
    std::deque<std::string> queue_;
    std::vector<std::thread> threads_;
    size_t readyBytes_ = 0, dropped_ = 0;
    int running_ = 0;
    uint64_t order_ = 0;
    bool stopping_ = false;
};

}  // namespace glimmer
