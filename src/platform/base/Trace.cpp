/*
 * Stamps each record with time and kind, then hands it to the file, stderr, the history and the
 * listeners, in that order, as far as each is on. Nothing here locks, so records must come from
 * one thread at a time.
 */
#include "platform/base/Trace.h"

#include <cstdio>

namespace glimmer {

Trace& Trace::get() {
    static Trace instance;
    return instance;
}

void Trace::setClock(std::function<int64_t()> now) { now_ = std::move(now); }

void Trace::openFile(const std::string& path) {
    closeFile();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) std::fprintf(stderr, "glimmerdell: cannot write trace file %s\n", path.c_str());
}

void Trace::closeFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void Trace::setEcho(bool on) { echo_ = on; }

void Trace::record(std::string_view kind, Json fields) {
    Json rec = Json::object();
    rec["t"] = now_ ? now_() : 0;
    rec["kind"] = std::string(kind);
    // Copied last, so a field named "t" or "kind" replaces the stamp.
    if (fields.is_object())
        for (auto& [k, v] : fields.items()) rec[k] = v;
    if (file_) {
        // Invalid UTF-8 is replaced here; by default dump() would throw on it.
        std::string line = rec.dump(-1, ' ', false, Json::error_handler_t::replace);
        std::fputs(line.c_str(), file_);
        std::fputc('\n', file_);
        std::fflush(file_);
    }
    if (echo_) std::fprintf(stderr, "%s\n", rec.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
    if (keepHistory_) history_.push_back(rec);
    // Listeners may unsubscribe while being told; walk a copy.
    auto copy = listeners_;
    for (auto& e : copy) e.fn(rec);
}

void Trace::text(std::string_view line) { record("trace", Json{{"text", std::string(line)}}); }

std::shared_ptr<void> Trace::listen(Listener l) {
    uint64_t id = nextId_++;
    listeners_.push_back({id, std::move(l)});
    // A shared_ptr runs its deleter even on a null pointer: the token tests false, yet its last
    // copy unsubscribes the listener.
    return std::shared_ptr<void>(nullptr, [this, id](void*) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    });
}

}  // namespace glimmer
