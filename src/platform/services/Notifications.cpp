/*
 * Keeps a schedule of reminders in a JSON file and shows those due as desktop notifications. A
 * running game calls start() and then tick(), which shows what is due, collects clicks and saves
 * changes, waiting longer after each failed save. deliverDue() serves a run without the game: it
 * loads the schedule, shows only the latest due reminder, saves, and may wait for a click. A lock
 * file tells the two apart, and the recording class keeps the same list in memory without showing
 * anything.
 */
#include "platform/services/Notifications.h"

#include <algorithm>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef GLIMMER_HAVE_LIBNOTIFY
#include <libnotify/notify.h>
#endif

#include "platform/base/Trace.h"

namespace glimmer {

void Notifications::record(const char* op, const Reminder* r, const std::string* extra) {
    nlohmann::json f = {{"op", op}};
    if (r) {
        f["id"] = r->id;
        f["at"] = r->at;
        f["title"] = r->title;
        f["text"] = r->text;
        f["action"] = r->action;
        f["extra"] = r->extra;
    }
    // An extra passed on its own replaces the reminder's.
    if (extra) f["extra"] = *extra;
    Trace::get().record("notification", std::move(f));
}

namespace {

constexpr int64_t kFirstRetryMs = 1000;
constexpr int64_t kLastRetryMs = 10 * 60 * 1000;

// A replaced reminder moves to the end of the list, which decides its place among reminders due at
// the same time.
void addOrReplace(std::vector<Reminder>& list, const Reminder& r) {
    auto it = std::find_if(list.begin(), list.end(), [&](const Reminder& x) { return x.id == r.id; });
    if (it != list.end()) list.erase(it);
    list.push_back(r);
}

// A reminder that could not be shown is offered again this much later.
constexpr int64_t kRetryMs = 60 * 1000;

// Takes the reminders due at `now` out of `list`, earliest first.
std::vector<Reminder> takeDue(std::vector<Reminder>& list, int64_t now) {
    std::vector<Reminder> due;
    for (auto& r : list)
        if (r.at <= now) due.push_back(r);
    std::erase_if(list, [now](const Reminder& r) { return r.at <= now; });
    // With now at 100, times 100, 50 and 120 give 50 then 100, and 120 stays in the list. Equal
    // times keep their list order.
    std::stable_sort(due.begin(), due.end(), [](const Reminder& a, const Reminder& b) { return a.at < b.at; });
    return due;
}

int64_t earliest(const std::vector<Reminder>& list) {
    // An empty list gives the largest time, so nothing comes due.
    int64_t t = INT64_MAX;
    for (auto& r : list) t = std::min(t, r.at);
    return t;
}

nlohmann::json toJson(const std::vector<Reminder>& list) {
    nlohmann::json a = nlohmann::json::array();
    for (auto& r : list)
        a.push_back({{"id", r.id}, {"at", r.at}, {"title", r.title}, {"text", r.text}, {"action", r.action}, {"extra", r.extra}});
    return {{"reminders", a}};
}

// Reads leniently: a document of the wrong shape gives an empty list, an entry without an integer
// id and time is skipped, and a missing or non-string text becomes empty.
std::vector<Reminder> fromJson(const nlohmann::json& j) {
    std::vector<Reminder> out;
    if (!j.is_object() || !j.contains("reminders") || !j["reminders"].is_array()) return out;
    for (auto& e : j["reminders"]) {
        auto text = [&](const char* k) { return e.contains(k) && e[k].is_string() ? e[k].get<std::string>() : std::string(); };
        if (!e.is_object() || !e.contains("id") || !e["id"].is_number_integer() || !e.contains("at") ||
            !e["at"].is_number_integer())
            continue;
        out.push_back({e["id"].get<int>(), e["at"].get<int64_t>(), text("title"), text("text"), text("action"), text("extra")});
    }
    return out;
}

#ifdef GLIMMER_HAVE_LIBNOTIFY
// Asking GLib for a bus that is not there can start a bus of its own; look first.
bool sessionBusAvailable() {
    // An address in the environment is taken as it is; otherwise the runtime folder must hold a
    // real socket.
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return true;
    if (const char* rt = std::getenv("XDG_RUNTIME_DIR"); rt && *rt) {
        struct stat st;
        std::string bus = std::string(rt) + "/bus";
        return ::stat(bus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
    }
    return false;
}

bool serverHas(const char* capability) {
    GList* caps = notify_get_server_caps();
    bool found = false;
    for (GList* c = caps; c; c = c->next)
        if (std::string(static_cast<const char*>(c->data)) == capability) found = true;
    // The caller owns both the list and its strings.
    g_list_free_full(caps, g_free);
    return found;
}

// Why reminders cannot be shown now, or "".
std::string notificationServiceProblem() {
    if (!sessionBusAvailable()) return "no session bus";
    if (!notify_is_initted() && !notify_init("Glimmerdell")) return "libnotify did not start";
    char *name = nullptr, *vendor = nullptr, *version = nullptr, *protocol = nullptr;
    // Only the success matters here. The strings are freed either way, since g_free accepts the
    // nulls a failure leaves.
    bool ok = notify_get_server_info(&name, &vendor, &version, &protocol);
    g_free(name);
    g_free(vendor);
    g_free(version);
    g_free(protocol);
    return ok ? std::string() : "no notification service";
}
#endif

}  // namespace

// One notification that can still be clicked. libnotify holds its raw address for the callbacks,
// so it stays on the heap and is destroyed only outside them.
struct DesktopNotifications::Shown {
    DesktopNotifications* owner = nullptr;
    std::string extra;
    bool closed = false;
#ifdef GLIMMER_HAVE_LIBNOTIFY
    NotifyNotification* note = nullptr;

    static void onAction(NotifyNotification*, char*, gpointer data) {
        auto* s = static_cast<Shown*>(data);
        // A second click, or one after closing, is ignored.
        if (s->closed) return;
        s->closed = true;
        s->clicked = s->extra;
        // With an owner the click goes straight to the running game; without one it waits in
        // clicked for deliverDue().
        if (s->owner) s->owner->opened(s->extra);
    }
    static void onClosed(NotifyNotification*, gpointer data) { static_cast<Shown*>(data)->closed = true; }
    std::optional<std::string> clicked;

    ~Shown() {
        if (!note) return;
        // The signal and the actions carry this address, so they are detached before the reference
        // is given up; someone else may still hold the notification.
        g_signal_handlers_disconnect_by_data(note, this);
        notify_notification_clear_actions(note);
        g_object_unref(note);
    }
#endif
};

DesktopNotifications::DesktopNotifications(std::string dataDir, std::optional<std::string> openedFrom,
                                           const WriteHooks* hooks)
    : file_(std::move(dataDir), "notifications", hooks), opened_(std::move(openedFrom)) {}

DesktopNotifications::~DesktopNotifications() {
    shown_.clear();
    // Changes not yet written get a last try, whatever the retry time, while the lock is still
    // held.
    if (dirty_) save();
    if (lockFd_ >= 0) ::close(lockFd_);
}

// One process at a time owns the schedule: the running game, or one run of the timer's mode.
// The lock goes with the process, however it ends.
bool DesktopNotifications::lockSchedule() {
    // Gives false only when another process holds the lock, and never waits for it.
    if (lockFd_ >= 0) return true;
    const std::string lock = file_.path() + ".lock";
    // O_CLOEXEC keeps a launched program from inheriting the descriptor, and with it the lock.
    int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        trace("reminders: cannot open " + lock + ": " + platformMessage(errno));
        return true;  // a read-only folder must not stop the reminders
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The descriptor stays open because the lock lasts only as long as it does.
    lockFd_ = fd;
    return true;
}

bool DesktopNotifications::supported() const {
#ifdef GLIMMER_HAVE_LIBNOTIFY
    return true;
#else
    return false;
#endif
}

void DesktopNotifications::start(OpenedListener onOpened) {
    listener_ = std::move(onOpened);
    if (!lockSchedule()) trace("reminders: another run holds the schedule");
    scheduled_ = fromJson(file_.load());
    nextDue_ = earliest(scheduled_);
    record("register");
    // The listener hears of the opening reminder after the schedule is loaded, so what it
    // schedules or cancels is not overwritten by the file.
    if (opened_) opened(*opened_);
}

void DesktopNotifications::opened(const std::string& extra) {
    opened_ = extra;
    record("opened", nullptr, &extra);
    if (listener_) listener_(extra);
}

// Only marks the change. A cancelAll() followed by several schedule() calls therefore costs one
// write at the next tick.
void DesktopNotifications::changed() {
    dirty_ = true;
    nextDue_ = earliest(scheduled_);
}

void DesktopNotifications::cancelAll() {
    record("cancelAll");
    scheduled_.clear();
    changed();
}

void DesktopNotifications::schedule(const Reminder& reminder) {
    record("schedule", &reminder);
    addOrReplace(scheduled_, reminder);
    changed();
}

std::string DesktopNotifications::save() {
    // A failed save leaves dirty_ set, which is what makes a later tick try again.
    std::string err = file_.save(toJson(scheduled_));
    if (err.empty())
        dirty_ = false;
    else
        trace("reminders not saved: " + err);
    return err;
}

void DesktopNotifications::tick(int64_t nowMs) {
    if (!shown_.empty()) {
#ifdef GLIMMER_HAVE_LIBNOTIFY
        // Handles the events already queued without blocking. Callbacks only mark entries closed;
        // they are erased below, once no callback is running.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
#endif
        std::erase_if(shown_, [](const std::unique_ptr<Shown>& s) { return s->closed; });
    }
    // The cached time keeps a tick with nothing due to one comparison.
    if (nowMs >= nextDue_) {
        // A reminder that cannot be shown now stays due and is tried again a little later.
        std::vector<Reminder> due = takeDue(scheduled_, nowMs), unshown;
        for (auto& r : due)
            if (!show(r)) unshown.push_back(r);
        scheduled_.insert(scheduled_.begin(), unshown.begin(), unshown.end());
        // Only a shown reminder changes the schedule on disk.
        if (unshown.size() < due.size()) changed();
        else nextDue_ = earliest(scheduled_);
        // An unshown reminder's own time has passed and would cause a try on each tick. Others due
        // within the delay wait as well, unless schedule() or cancelAll() recomputes the time
        // first.
        if (!unshown.empty()) nextDue_ = nowMs + kRetryMs;
    }
    if (dirty_ && nowMs >= retryAt_) {
        if (save().empty()) {
            retryDelay_ = 0;
            retryAt_ = INT64_MIN;
        } else {
            // Successive failures wait 1000, 2000, 4000 and so on up to 512000 ms, then stay at
            // 600000. A success resets this, so the next change is saved at once.
            retryDelay_ = std::clamp<int64_t>(retryDelay_ * 2, kFirstRetryMs, kLastRetryMs);
            retryAt_ = nowMs + retryDelay_;
        }
    }
}

// True means the service accepted the reminder. Otherwise the reason is traced and, if asked for,
// copied to problem.
bool DesktopNotifications::show(const Reminder& r, std::string* problem) {
    const std::string what = "reminder " + std::to_string(r.id);
    auto notShown = [&](const std::string& why) {
        trace(what + " due, not shown: " + why);
        if (problem) *problem = why;
        return false;
    };
#ifdef GLIMMER_HAVE_LIBNOTIFY
    if (std::string why = notificationServiceProblem(); !why.empty()) return notShown(why);
    auto shown = std::make_unique<Shown>();
    shown->owner = this;
    shown->extra = r.extra;
    shown->note = notify_notification_new(r.title.c_str(), r.text.c_str(), appId_.empty() ? nullptr : appId_.c_str());
    notify_notification_set_app_name(shown->note, "Glimmerdell");
    // The desktop finds the game's name and icon through its entry.
    if (!appId_.empty()) notify_notification_set_hint(shown->note, "desktop-entry", g_variant_new_string(appId_.c_str()));
    const bool clickable = !r.action.empty() && serverHas("actions");
    if (clickable) {
        // "default" is the action for a click on the notification itself, "open" a separate
        // choice; both end in onAction. The address stays good when the unique_ptr moves into
        // shown_.
        notify_notification_add_action(shown->note, "default", r.action.c_str(), &Shown::onAction, shown.get(), nullptr);
        notify_notification_add_action(shown->note, "open", r.action.c_str(), &Shown::onAction, shown.get(), nullptr);
    }
    g_signal_connect(shown->note, "closed", G_CALLBACK(&Shown::onClosed), shown.get());
    GError* error = nullptr;
    if (!notify_notification_show(shown->note, &error)) {
        // The text is copied before the error that owns it is freed.
        std::string why = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        return notShown(why);
    }
    trace(what + " shown");
    // Without a click to wait for, the object ends here; that drops our reference but does not
    // close the notification on screen.
    if (clickable) shown_.push_back(std::move(shown));
    return true;
#else
    return notShown("built without libnotify");
#endif
}

DesktopNotifications::Delivery DesktopNotifications::deliverDue(int64_t nowMs, int64_t waitMs, const Launch& launch) {
    Delivery d;
    if (!lockSchedule()) {
        trace("reminders: the game is running and shows its own");
        return d;
    }
    scheduled_ = fromJson(file_.load());
    std::vector<Reminder> due = takeDue(scheduled_, nowMs);
    if (due.empty()) {
        trace("reminders: none due");
        return d;
    }
    const Reminder latest = due.back();  // earliest first: the last is the latest due
    if (!show(latest, &d.problem)) return d;  // nothing saved: what is due stays due
    d.shown = latest;
    // With reminders due at 10, 20 and 30, the one at 30 is shown and 2 are superseded.
    d.superseded = int(due.size()) - 1;
    record("delivered", &latest);
    for (size_t i = 0; i + 1 < due.size(); ++i)
        trace("reminder " + std::to_string(due[i].id) + " superseded by " + std::to_string(latest.id));
    // Saved before the wait for a click, so a run that ends during the wait does not leave the
    // reminder due again.
    changed();
    save();
#ifdef GLIMMER_HAVE_LIBNOTIFY
    // shown_ is empty when the reminder offers no action, and then there is no click to wait for.
    if (shown_.empty() || waitMs <= 0) return d;
    // The click comes from the desktop's own loop: serve it until the reminder is closed,
    // clicked or the wait is over.
    Shown* s = shown_.back().get();
    s->owner = nullptr;  // a click here launches the game rather than telling a running one
    bool expired = false;
    // The timer also wakes the blocking loop below, which otherwise sleeps until the desktop sends
    // something.
    guint guard = g_timeout_add(guint(std::min<int64_t>(waitMs, INT32_MAX)), [](gpointer e) {
        *static_cast<bool*>(e) = true;
        return G_SOURCE_REMOVE;
    }, &expired);
    while (!s->closed && !expired) g_main_context_iteration(nullptr, TRUE);
    // The timer writes to a local variable, so it must not outlive this call; once fired, it has
    // removed itself.
    if (!expired) g_source_remove(guard);
    if (s->clicked) {
        d.clicked = s->clicked;
        record("opened", nullptr, &*s->clicked);
        if (launch) launch(*s->clicked);
    }
    shown_.clear();
#endif
    return d;
}

void RecordingNotifications::start(OpenedListener onOpened) {
    listener_ = std::move(onOpened);
    calls_.push_back({"register", {}, {}});
    record("register");
    // As in the desktop class, the opening reminder is reported after registration.
    if (opened_) click(*opened_);
}

void RecordingNotifications::click(const std::string& extra) {
    opened_ = extra;
    calls_.push_back({"opened", {}, extra});
    record("opened", nullptr, &extra);
    if (listener_) listener_(extra);
}

void RecordingNotifications::cancelAll() {
    calls_.push_back({"cancelAll", {}, {}});
    record("cancelAll");
    scheduled_.clear();
}

void RecordingNotifications::schedule(const Reminder& reminder) {
    calls_.push_back({"schedule", reminder, {}});
    record("schedule", &reminder);
    addOrReplace(scheduled_, reminder);
}

void RecordingNotifications::tick(int64_t nowMs) {
    // Due reminders count as fired at once, earliest first, with no failure or retry.
    for (auto& r : takeDue(scheduled_, nowMs)) fired_.push_back(r);
}

}  // namespace glimmer
