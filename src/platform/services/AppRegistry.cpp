/*
 * Answers which desktop apps can be started, and starts them, from the entries in an ordered list
 * of folders. A launch turns the id into a path with entryFor, which refuses ids that are not
 * plain names, and then loads that path through GIO; an empty path or a refused entry both end as
 * "not installed". The folder list is fixed at construction, but the folders are read again at
 * each call, so nothing cached can go stale.
 */
#include "platform/services/AppRegistry.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include "platform/base/Trace.h"

namespace glimmer {

namespace {

constexpr std::string_view kSuffix = ".desktop";

// Gives back the reference GIO hands out with a new app info. unique_ptr doesn't call it for null,
// which g_object_unref would not accept.
struct GObjectUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};
using AppInfoPtr = std::unique_ptr<GDesktopAppInfo, GObjectUnref>;

AppInfoPtr loadEntry(const std::string& path) {
    if (path.empty()) return nullptr;
    AppInfoPtr info(g_desktop_app_info_new_from_filename(path.c_str()));
    // Hidden=true is how a desktop says the app was removed.
    if (info && g_desktop_app_info_get_is_hidden(info.get())) return nullptr;
    return info;
}

// Drops empty pieces: "/a::/b" gives "/a" and "/b". The last piece has no colon after it, so the
// end of the string stands in for one, and stepping past it ends the loop.
std::vector<std::string> splitColons(const std::string& s) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= s.size()) {
        std::size_t at = s.find(':', from);
        if (at == std::string::npos) at = s.size();
        if (at > from) out.push_back(s.substr(from, at - from));
        from = at + 1;
    }
    return out;
}

}  // namespace

bool AppRegistry::has(std::string_view id) const {
    if (!isReady() || id.empty()) return false;
    // Builds the whole list for one question; for the desktop registry that means reading every
    // folder and loading entries, so it is costly to call in a loop.
    auto apps = installed();
    return std::find(apps.begin(), apps.end(), id) != apps.end();
}

// The order is the precedence that entryFor and installed follow. With HOME=/home/a and neither
// XDG variable set, the list starts with /home/a/.local/share/applications,
// /usr/local/share/applications and /usr/share/applications, then the two Flatpak folders.
std::vector<std::string> desktopApplicationFolders(const EnvLookup& env) {
    auto value = [&](const char* name) {
        auto v = env(name);
        return v ? *v : std::string();
    };
    const std::string home = value("HOME");
    std::vector<std::string> bases;
    // The XDG rule: a relative path in these variables is invalid and ignored.
    auto absolute = [](const std::string& p) { return !p.empty() && p.front() == '/'; };
    std::string dataHome = value("XDG_DATA_HOME");
    if (absolute(dataHome))
        bases.push_back(dataHome);
    else if (!home.empty())
        bases.push_back(home + "/.local/share");
    std::vector<std::string> dirs = splitColons(value("XDG_DATA_DIRS"));
    // Filtered before the empty test, so a variable holding only relative paths falls back to the
    // defaults as an unset one does.
    std::erase_if(dirs, [&](const std::string& d) { return !absolute(d); });
    if (dirs.empty()) dirs = {"/usr/local/share", "/usr/share"};
    bases.insert(bases.end(), dirs.begin(), dirs.end());
    if (!home.empty()) bases.push_back(home + "/.local/share/flatpak/exports/share");
    bases.push_back("/var/lib/flatpak/exports/share");

    std::vector<std::string> folders;
    // Trailing slashes go before the comparison, so "/usr/share/" and "/usr/share" count as one
    // folder. A repeat keeps its earliest place.
    for (auto b : bases) {
        while (b.size() > 1 && b.back() == '/') b.pop_back();
        std::string f = b + "/applications";
        if (std::find(folders.begin(), folders.end(), f) == folders.end()) folders.push_back(f);
    }
    return folders;
}

bool isDesktopAppId(std::string_view id) {
    // A file name may take 255 bytes on common Linux file systems and the suffix uses 8, which
    // leaves 247 for the id.
    if (id.empty() || id.front() == '.' || id.size() > 255 - kSuffix.size()) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

DesktopAppRegistry::DesktopAppRegistry(std::vector<std::string> folders) : folders_(std::move(folders)) {}

std::string DesktopAppRegistry::entryFor(std::string_view id) const {
    if (!isDesktopAppId(id)) return "";
    const std::string name = std::string(id) + std::string(kSuffix);
    for (const auto& f : folders_) {
        std::error_code ec;
        std::filesystem::path p = std::filesystem::path(f) / name;
        // The error code overload makes a missing or unreadable folder count as "not here" instead
        // of throwing, and the search goes on.
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return "";
}

std::vector<std::string> DesktopAppRegistry::installed() const {
    // `seen` holds the ids met so far, including those whose entry was refused, while `apps` holds
    // the launchable ones and, being a set, returns them sorted.
    std::set<std::string> seen, apps;
    for (const auto& f : folders_) {
        std::error_code ec;
        // A folder that can't be opened sets `ec` and ends this loop at once; the next folder
        // starts with a fresh code.
        for (auto it = std::filesystem::directory_iterator(f, ec); !ec && it != std::filesystem::directory_iterator();
             it.increment(ec)) {
            const std::string file = it->path().filename().string();
            if (file.size() <= kSuffix.size() || !file.ends_with(kSuffix)) continue;
            std::string id = file.substr(0, file.size() - kSuffix.size());
            // An earlier folder's entry hides a later one of the same name, launchable or not.
            if (!isDesktopAppId(id) || !seen.insert(id).second) continue;
            if (loadEntry(it->path().string())) apps.insert(std::move(id));
        }
    }
    return {apps.begin(), apps.end()};
}

bool DesktopAppRegistry::launch(std::string_view id) {
    const std::string who(id);
    AppInfoPtr info = loadEntry(entryFor(id));
    if (!info) {
        trace("app launch " + who + ": not installed");
        return false;
    }
    GError* error = nullptr;
    // No files and no launch context are passed. True means GIO started the app, not that the app
    // kept running.
    const bool started = g_app_info_launch(G_APP_INFO(info.get()), nullptr, nullptr, &error);
    if (!started) {
        trace("app launch " + who + ": " + (error && error->message ? error->message : "failed"));
        // GIO leaves the error to the caller, so it is freed once its message has been traced.
        if (error) g_error_free(error);
        return false;
    }
    trace("app launch " + who + ": started");
    return true;
}

bool RecordingAppRegistry::launch(std::string_view id) {
    // Recorded before the outcome is known, so refused launches are listed too. has() is also
    // false while the registry is not ready.
    launches_.emplace_back(id);
    bool started = has(id) && !failLaunches_;
    trace("app launch " + std::string(id) + (started ? ": started" : ": not started"));
    return started;
}

}  // namespace glimmer
