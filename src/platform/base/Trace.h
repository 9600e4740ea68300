#pragma once
// The debug trace and the JSON-lines record of everything the game did.
// Every service record goes through here; `--trace FILE` makes it a file.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace glimmer {

class Trace {
public:
    using Json = nlohmann::json;
    using Listener = std::function<void(const Json&)>;

    static Trace& get();

    // The virtual time stamped on every record ("t", in ms).
    void setClock(std::function<int64_t()> now);
    void openFile(const std::string& path);
    void closeFile();
    // Records also go to stderr (debug builds, interactive runs).
    void setEcho(bool on);

    // A record of its own kind: `{"t":…, "kind":kind, …fields}`.
    void record(std::string_view kind, Json fields);
    // A debug trace line: `{"kind":"trace","text":…}`.
    void text(std::string_view line);

    // Tests observe records as they happen; the returned token removes the listener.
    std::shared_ptr<void> listen(Listener l);
    // Every record since start or the last clear (kept for tests and the monkey).
    const std::vector<Json>& history() const { return history_; }
    void clearHistory() { history_.clear(); }
    void setKeepHistory(bool on) { keepHistory_ = on; }

private:
    Trace() = default;
    std::function<int64_t()> now_;
    std::FILE* file_ = nullptr;
    bool echo_ = false;
    bool keepHistory_ = true;
    std::vector<Json> history_;
    struct Entry { uint64_t id; Listener fn; };
    std::vector<Entry> listeners_;
    uint64_t nextId_ = 1;
};

// Shorthand for a debug trace line.
inline void trace(std::string_view line) { Trace::get().text(line); }

}  // namespace glimmer
