/*
 * Works out the user's folders and saves new files there without replacing existing ones. A save
 * checks the names, makes the folder, writes all bytes to a hidden temp file beside the target,
 * and then claims the first free name for it; the folder is synced last. The temp name carries the
 * writer's process id, which is how removeStaleTemps later tells an abandoned file from one still
 * being written. The in-memory twin shares the name check and the suffix scheme, so both choose
 * names alike.
 */
#include "platform/services/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/base/Trace.h"

namespace glimmer {

namespace {

// Without HOME the paths become relative to the current directory.
std::string homeFolder(const EnvLookup& env) {
    std::string home = env("HOME").value_or("");
    return home.empty() ? "." : home;
}

// The value of `key` (XDG_DOCUMENTS_DIR, XDG_PICTURES_DIR) in a user-dirs.dirs file: "$HOME/…"
// or an absolute path, in double quotes with backslash escapes.
std::optional<std::string> userDirsEntry(const std::string& text, std::string_view name, const std::string& home) {
    // The key includes the equals sign and opening quote, so a longer variable name, an unquoted
    // value or spaces around the sign do not match. With home /home/a,
    // XDG_PICTURES_DIR="$HOME/Bilder" leaves $HOME/Bilder as the value; its first 5 characters are
    // replaced, giving /home/a/Bilder.
    const std::string key = std::string(name) + "=\"";
    std::optional<std::string> found;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.substr(0, key.size()) != key) continue;
        line.remove_prefix(key.size());
        std::string value;
        bool closed = false;
        for (size_t i = 0; i < line.size(); ++i) {
            // A backslash makes the next character literal, so an escaped quote doesn't end the
            // value. A backslash at the very end of the line is kept as it is.
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[++i];
            } else if (line[i] == '"') {
                closed = true;
                break;
            } else {
                value += line[i];
            }
        }
        // A line without a closing quote is skipped and leaves an earlier valid assignment in
        // force.
        if (!closed) continue;
        if (value == "$HOME" || value.rfind("$HOME/", 0) == 0)
            value = home + value.substr(5);
        else if (value.empty() || value[0] != '/')
            continue;
        while (value.size() > 1 && value.back() == '/') value.pop_back();
        found = value;  // the last assignment wins, as in the shell
    }
    return found;
}

// A folder of the desktop's user-dirs file, else `fallback` under the home folder.
std::string userDir(std::string_view name, const char* fallback, const EnvLookup& env) {
    const std::string home = homeFolder(env);
    std::string config = env("XDG_CONFIG_HOME").value_or("");
    // A relative XDG_CONFIG_HOME is treated as unset.
    if (config.empty() || config[0] != '/') config = home + "/.config";
    if (auto text = readWholeFile(config + "/user-dirs.dirs"))
        if (auto dir = userDirsEntry(*text, name, home)) return *dir;
    return home + "/" + fallback;
}

// A NUL is refused because the system calls take C strings and would cut the name short there.
bool plainName(std::string_view s) {
    return !s.empty() && s != "." && s != ".." && s.find('/') == std::string_view::npos &&
           s.find('\0') == std::string_view::npos;
}

}  // namespace

std::string documentsFolder(const std::string& overrideDir, const EnvLookup& env) {
    if (!overrideDir.empty()) {
        // Only "~" alone or before a slash is expanded: "~/x" becomes the home folder plus "/x",
        // while "~bob" is used as written.
        if (overrideDir == "~" || overrideDir.rfind("~/", 0) == 0) return homeFolder(env) + overrideDir.substr(1);
        return overrideDir;
    }
    return userDir("XDG_DOCUMENTS_DIR", "Documents", env);
}

std::string picturesFolder(const EnvLookup& env) { return userDir("XDG_PICTURES_DIR", "Pictures", env); }

std::string checkRelativeName(std::string_view folder, std::string_view stem, std::string_view ext) {
    if (!folder.empty() && folder.front() == '/') return "folder must be relative: " + std::string(folder);
    size_t pos = 0;
    while (pos <= folder.size() && !folder.empty()) {
        size_t end = folder.find('/', pos);
        if (end == std::string_view::npos) end = folder.size();
        std::string_view part = folder.substr(pos, end - pos);
        // Empty parts pass, so "a//b" and "a/" are accepted; "." and ".." are refused, which keeps
        // the path from climbing out.
        if (!part.empty() && !plainName(part)) return "bad folder name: " + std::string(folder);
        pos = end + 1;
    }
    // Stem and extension are judged joined, since "." and "." look harmless apart but make "..".
    if (!plainName(std::string(stem) + std::string(ext)) || ext.find('/') != std::string_view::npos)
        return "bad file name: " + std::string(stem) + std::string(ext);
    return {};
}

namespace {
// The first try has no suffix: "shot" and ".png" give shot.png, then shot-2.png for n = 2.
std::string candidate(std::string_view stem, std::string_view ext, int n) {
    std::string name(stem);
    if (n > 1) name += "-" + std::to_string(n);
    return name + std::string(ext);
}

std::string joinFolder(const std::string& dir, std::string_view folder) {
    std::string out = dir;
    if (!folder.empty()) out += "/" + std::string(folder);
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

constexpr std::string_view kPictures = "Pictures";

// Gives the finished temp file its name unless that name is taken.
int linkNew(const std::string& tmp, const std::string& target) {
    // link fails when the target exists, so testing and claiming the name are one step and no
    // other process can slip in between. After a successful link the temp name still exists, while
    // after the rename below it is gone; the caller unlinks it in either case.
    if (::link(tmp.c_str(), target.c_str()) == 0) return 0;
    int err = errno;
    if (err == EEXIST) return err;
    // File systems without hard links: a rename that refuses to replace.
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    return errno;
}

constexpr int kMaxSuffix = 10000;

// ".<stem>.tmp-<pid>-<n>": hidden until finished, and naming the process that writes it.
constexpr std::string_view kTempMark = ".tmp-";

// Stem "shot", process 4321 and number 7 give ".shot.tmp-4321-7".
std::string tempName(std::string_view stem, pid_t pid, int n) {
    return "." + std::string(stem) + std::string(kTempMark) + std::to_string(pid) + "-" + std::to_string(n);
}

// The writer's process id of a temp name of ours, or 0.
pid_t tempWriter(std::string_view name) {
    if (name.size() < 2 || name[0] != '.') return 0;
    // Searching from the end finds the real mark even when the stem itself contains ".tmp-".
    size_t at = name.rfind(kTempMark);
    if (at == std::string_view::npos || at == 0) return 0;
    std::string_view rest = name.substr(at + kTempMark.size());
    size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return 0;
    auto digits = [](std::string_view d) { return d.find_first_not_of("0123456789") == std::string_view::npos; };
    // At most 9 digits are taken for the process id, so the value, 999999999 at most, fits pid_t
    // and stol cannot overflow.
    if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)) || dash > 9) return 0;
    return pid_t(std::stol(std::string(rest.substr(0, dash))));
}
}  // namespace

// Call it before this process starts saving: temp files with our own process id count as
// leftovers, so a save under way would lose its file.
int DiskFiles::removeStaleTemps(std::string_view folder) {
    // "x" is just a valid stem, so that the check judges the folder alone.
    if (!checkRelativeName(folder, "x", "").empty()) return 0;
    const std::string dir = joinFolder(dir_, folder);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(d)) {
        pid_t pid = tempWriter(e->d_name);
        // Zero must not reach kill, where it means the caller's whole process group. Signal 0
        // below sends nothing and only tests existence; a process of another user fails with
        // EPERM, not ESRCH, and its file stays.
        if (pid <= 0) continue;
        // Our own name from an earlier run, or a writer that is gone: nobody finishes it now.
        bool gone = pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH);
        if (gone) stale.push_back(e->d_name);
    }
    ::closedir(d);
    int removed = 0;
    // Deleting waits until the folder has been read, so the listing isn't changed while readdir
    // walks it.
    for (auto& name : stale) {
        if (::unlink((dir + "/" + name).c_str()) == 0) {
            ++removed;
            trace("files: removed " + name + " left by a save that did not finish");
        }
    }
    return removed;
}

FileResult DiskFiles::writeNew(std::string_view folder, std::string_view stem, std::string_view ext,
                               std::span<const uint8_t> bytes) {
    if (std::string bad = checkRelativeName(folder, stem, ext); !bad.empty()) return {{}, bad};
    std::string dir = joinFolder(dir_, folder);
    // The name must end or be followed by a slash, so "PicturesOld" is not redirected.
    // "Pictures/Glimmerdell" keeps "Glimmerdell" under the mapped folder; for plain "Pictures" the
    // min stops the cut at 8, because substr(9) would throw.
    if (!picturesDir_.empty() && folder.substr(0, kPictures.size()) == kPictures &&
        (folder.size() == kPictures.size() || folder[kPictures.size()] == '/'))
        dir = joinFolder(picturesDir_, folder.substr(std::min(folder.size(), kPictures.size() + 1)));
    if (std::string err = makeDirs(dir); !err.empty()) return {{}, err};

    // Shared by all instances, so two of them saving to one folder in turn don't reuse a temp
    // name.
    static int counter = 0;
    std::string tmp;
    std::string err = "cannot create a temporary file";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = dir + "/" + tempName(stem, ::getpid(), ++counter);
        err = writeSynced(tmp, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), hooks_);
        // Only a name that already exists is worth another number; success or any other error ends
        // the loop.
        if (err != platformMessage(EEXIST)) break;
    }
    if (!err.empty()) return {{}, err};

    if (hooks_ && hooks_->beforeStep) hooks_->beforeStep(WriteStep::Replace);
    // The temp file lies in the same folder as the target, as a hard link or rename needs one file
    // system. A taken name moves on to the next suffix, and any other failure ends the save after
    // the temp file is removed.
    for (int n = 1; n <= kMaxSuffix; ++n) {
        std::string target = dir + "/" + candidate(stem, ext, n);
        int rc = linkNew(tmp, target);
        if (rc == EEXIST) continue;
        ::unlink(tmp.c_str());
        if (rc != 0) return {{}, platformMessage(rc)};
        if (hooks_ && hooks_->beforeStep) hooks_->beforeStep(WriteStep::SyncFolder);
        // The bytes are on the disk already; only a power cut could now lose the name.
        if (std::string syncErr = syncFolder(dir); !syncErr.empty()) trace("folder " + dir + " not synced: " + syncErr);
        Trace::get().record("file", {{"path", target}});
        return {target, {}};
    }
    ::unlink(tmp.c_str());
    return {{}, platformMessage(EEXIST)};
}

FileResult RecordingFiles::writeNew(std::string_view folder, std::string_view stem, std::string_view ext,
                                    std::span<const uint8_t> bytes) {
    // A bad name is reported ahead of the failure set by failWith, so tests see the same name
    // errors as on disk.
    if (std::string bad = checkRelativeName(folder, stem, ext); !bad.empty()) return {{}, bad};
    if (!failure_.empty()) return {{}, failure_};
    const std::string dir = joinFolder(dir_, folder);
    for (int n = 1; n <= kMaxSuffix; ++n) {
        std::string target = dir + "/" + candidate(stem, ext, n);
        // The map plays the part of the folder: a path already in it counts as taken.
        if (files_.count(target)) continue;
        files_[target] = std::vector<uint8_t>(bytes.begin(), bytes.end());
        written_.push_back(target);
        Trace::get().record("file", {{"path", target}});
        return {target, {}};
    }
    return {{}, platformMessage(EEXIST)};
}

}  // namespace glimmer
