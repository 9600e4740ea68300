#pragma once
// Local reminders: scheduled now, shown later, and the app told when it is opened from one.
//
//   DesktopNotifications notes(dataFolder(), options.openedFromNotification);
//   if (notes.supported()) {
//       notes.start([weak](const std::string& extra) { /* "Notifications" / "Clicked" / extra */ });
//       notes.cancelAll();
//       notes.schedule({2000, nowMs + 86400000, "Glimmerdell", "Let's have more fun!", "Cool!", "1"});
//   }
//   // every frame:
//   notes.tick(wallClockMs);
//
// Every call is a trace record {"kind":"notification","op":"register|cancelAll|schedule|opened",…}.
// A reminder with the id of one already scheduled replaces it; each fires once.
//
// The desktop keeps the schedule in the data folder ("notifications.json", written crash-safely
// and whole on the first tick after a change; a write that fails is tried again after a delay
// that doubles from a second up to ten minutes) and shows reminders that came due while the game
// runs through the freedesktop notification service (libnotify). While the game is closed, the
// installed timer runs `glimmerdell --deliver-reminders`, which shows what came due meanwhile
// (deliverDue). Without a notification service nothing is shown, a trace line says so, and what
// is due stays due for the next try. `--opened-from-notification EXTRA` on the command line
// stands for an opening from a reminder; a click on a shown reminder's action is one too.
// RecordingNotifications is the twin for tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/StoreFile.h"

namespace glimmer {

struct Reminder {
    int id = 0;
    int64_t at = 0;  // ms since 1 January 1970
    std::string title;
    std::string text;
    std::string action;
    std::string extra;
    bool operator==(const Reminder&) const = default;
};

class Notifications {
public:
    using OpenedListener = std::function<void(const std::string& extra)>;

    virtual ~Notifications() = default;
    virtual bool supported() const = 0;
    // Starts the service and registers the app. `onOpened` hears of each opening from a
    // reminder: at once when the app was launched from one, later when one is clicked.
    virtual void start(OpenedListener onOpened) = 0;
    virtual void cancelAll() = 0;
    virtual void schedule(const Reminder& reminder) = 0;
    // The extra value of the last reminder the app was opened from, if any.
    virtual std::optional<std::string> openedFrom() const = 0;
    // The wall clock, once a frame: shows what came due. Costs nothing until then.
    virtual void tick(int64_t nowMs) = 0;
    // Reminders waiting to fire, in the order scheduled.
    virtual const std::vector<Reminder>& scheduled() const = 0;

protected:
    static void record(const char* op, const Reminder* r = nullptr, const std::string* extra = nullptr);
};

class DesktopNotifications : public Notifications {
public:
    explicit DesktopNotifications(std::string dataDir, std::optional<std::string> openedFrom = std::nullopt,
                                  const WriteHooks* hooks = nullptr);
    ~DesktopNotifications() override;

    bool supported() const override;
    void start(OpenedListener onOpened) override;
    void cancelAll() override;
    void schedule(const Reminder& reminder) override;
    std::optional<std::string> openedFrom() const override { return opened_; }
    void tick(int64_t nowMs) override;
    const std::vector<Reminder>& scheduled() const override { return scheduled_; }

    // Writes the schedule now if it changed; "" or the platform's message.
    std::string save();
    const std::string& path() const { return file_.path(); }

    // Who the reminders speak for: the desktop entry and icon name of the installed game.
    void setDesktopEntry(std::string appId) { appId_ = std::move(appId); }

    // What one run of the timer's mode did.
    struct Delivery {
        std::optional<Reminder> shown;  // the reminder put on the screen
        int superseded = 0;             // older due reminders recorded as shown with it
        std::optional<std::string> clicked;  // the extra of a click within the wait
        std::string problem;            // why nothing was shown though something was due
    };
    using Launch = std::function<void(const std::string& extra)>;
    // The game is closed: reads the schedule, shows the latest reminder due at `nowMs` (a child
    // away for a week gets one invitation, not five), records it and the older due ones as shown
    // in the schedule, then waits up to `waitMs` for a click on it, which calls `launch` with its
    // extra. Nothing changes when the game is running (it shows its own) or there is no
    // notification service (what is due stays due).
    Delivery deliverDue(int64_t nowMs, int64_t waitMs, const Launch& launch);

    struct Shown;  // a reminder on screen whose action can still be clicked

private:
    void changed();
    bool show(const Reminder& r, std::string* problem = nullptr);
    void opened(const std::string& extra);
    bool lockSchedule();

    StoreFile file_;
    std::vector<Reminder> scheduled_;
    std::optional<std::string> opened_;
    OpenedListener listener_;
    bool dirty_ = false;
    int64_t nextDue_ = INT64_MAX;
    int64_t retryAt_ = INT64_MIN;  // no write before this wall-clock time after a failed one
    int64_t retryDelay_ = 0;
    std::vector<std::unique_ptr<Shown>> shown_;
    std::string appId_;
    int lockFd_ = -1;  // held while this process owns the schedule
};

class RecordingNotifications : public Notifications {
public:
    explicit RecordingNotifications(bool supported = true, std::optional<std::string> openedFrom = std::nullopt)
        : supported_(supported), opened_(std::move(openedFrom)) {}

    bool supported() const override { return supported_; }
    void start(OpenedListener onOpened) override;
    void cancelAll() override;
    void schedule(const Reminder& reminder) override;
    std::optional<std::string> openedFrom() const override { return opened_; }
    void tick(int64_t nowMs) override;
    const std::vector<Reminder>& scheduled() const override { return scheduled_; }

    // The child taps a shown reminder while the game runs.
    void click(const std::string& extra);

    struct Call {
        std::string op;
        Reminder reminder;  // for "schedule"
        std::string extra;  // for "opened"
    };
    const std::vector<Call>& calls() const { return calls_; }
    // Reminders that came due, in the order they fired.
    const std::vector<Reminder>& fired() const { return fired_; }

private:
    bool supported_;
    std::optional<std::string> opened_;
    OpenedListener listener_;
    std::vector<Reminder> scheduled_;
    std::vector<Reminder> fired_;
    std::vector<Call> calls_;
};

}  // namespace glimmer
