// Reminders shown through a real notification service: a private session bus with a small
// notification server of the test's own on it, so nothing reaches the desktop of whoever runs it.
#ifdef GLIMMER_HAVE_LIBNOTIFY

#include <atomic>
#include <chrono>
#include <filesystem>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/base/Trace.h"
#include "platform/services/Notifications.h"
#include "tools/TempDir.h"

namespace glimmer {
namespace {

using testing_support::TempDir;

// Every time in these tests is this fixed instant plus an offset, in milliseconds, and is passed
// in by the caller. A reminder set for kNow + 1 is therefore due exactly at tick(kNow + 1),
// however slowly the test runs.
constexpr int64_t kNow = 1766448000000;

// GDBus checks incoming calls against this description before onCall sees them. The argument types
// of Notify here must stay in step with the format string that unpacks them there.
const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

// One Notify call as the server received it. The strings are copies, because the ones unpacked
// from the message are gone once the call has been handled.
struct Shown {
    uint32_t id;
    std::string app, summary, body;
    std::vector<std::string> actions;
    std::string icon, desktopEntry;
};

// A notification server on its own thread and connection, as a desktop would run one.
class NotificationServer {
public:
    // Blocks until run() has either taken the bus name or given up, so loop_ and conn_ are set
    // before a caller can use the object. A failure also ends the wait, and running() then tells
    // the two apart.
    explicit NotificationServer(const std::string& address) : thread_([this, address] { run(address); }) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return state_ != 0; });
    }
    ~NotificationServer() {
        g_main_loop_quit(loop_);
        thread_.join();
    }
    // Needs no lock: state_ is written once, before the constructor's wait ends, and does not
    // change after that.
    bool running() const { return state_ == 1; }

    // Returns a copy made under the lock, because onCall appends to the list from the server's
    // thread. The list is never emptied, so a test remembers its size first and looks at what
    // comes after.
    std::vector<Shown> shown() {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    // Takes effect at the next GetCapabilities call; the flag is atomic because the server's
    // thread reads it there.
    void setActions(bool on) { actions_ = on; }
    // The user clicks the notification.
    void click(uint32_t id, const char* action) { emit("ActionInvoked", g_variant_new("(us)", id, action)); }
    // Reason 2 is the notification specification's code for a notification dismissed by the user.
    // The entry stays in shown_, so counts do not drop after a dismissal.
    void dismiss(uint32_t id) { emit("NotificationClosed", g_variant_new("(uu)", id, 2u)); }
    // The next notification after the first `seen`, once it is shown (a guard, not a timing).
    std::optional<Shown> awaitShown(size_t seen) {
        // Gives up after 1500 waits of 10 ms, about 15 seconds. It returns the entry at index
        // `seen`, not the last one, so a further notification arriving meanwhile does not change
        // the answer.
        for (int i = 0; i < 1500; ++i) {
            if (auto all = shown(); all.size() > seen) return all[seen];
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

private:
    void emit(const char* signal, GVariant* args) {
        // With no destination the signal is broadcast to whichever connection listens for it. The
        // call also takes over the floating `args`, so they are not released here.
        g_dbus_connection_emit_signal(conn_, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                      signal, args, nullptr);
        // Waits until the signal has been written to the bus, so two calls in a row leave in the
        // order they were made.
        g_dbus_connection_flush_sync(conn_, nullptr, nullptr);
    }

    // Runs on the server's thread, since the object is registered while that thread's context is
    // the default one. Each branch sends a reply, because a client calling synchronously would
    // otherwise wait until its call times out.
    static void onCall(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* params,
                       GDBusMethodInvocation* inv, gpointer data) {
        auto* self = static_cast<NotificationServer*>(data);
        std::string m = method;
        if (m == "GetCapabilities") {
            GVariantBuilder b;
            g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
            g_variant_builder_add(&b, "s", "body");
            // Leaving out "actions" is how a server tells clients that it cannot show buttons or
            // report clicks.
            if (self->actions_) g_variant_builder_add(&b, "s", "actions");
            g_dbus_method_invocation_return_value(inv, g_variant_new("(as)", &b));
        } else if (m == "GetServerInformation") {
            g_dbus_method_invocation_return_value(inv, g_variant_new("(ssss)", "test-server", "glimmer", "1", "1.2"));
        } else if (m == "Notify") {
            const char *app, *icon, *summary, *body;
            uint32_t replaces;
            GVariantIter* actions;
            GVariant* hints;
            int timeout;
            // The "&s" strings are borrowed from `params` and need no freeing. The action iterator
            // is allocated and `hints` is a new reference, so both are released below.
            g_variant_get(params, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints, &timeout);
            Shown s{0, app, summary, body, {}, icon, {}};
            const char* a;
            while (g_variant_iter_next(actions, "&s", &a)) s.actions.push_back(a);
            g_variant_iter_free(actions);
            const char* entry = nullptr;
            // The string found belongs to `hints`, so it is copied before the unref that follows.
            // Without the hint desktopEntry stays empty.
            if (g_variant_lookup(hints, "desktop-entry", "&s", &entry)) s.desktopEntry = entry;
            g_variant_unref(hints);
            {
                std::lock_guard lock(self->mutex_);
                // Ids count up from 1: the entry at index 4 gets id 5. Since nothing is removed,
                // an id is not used twice, and a replaces value from the client still leads to a
                // new entry.
                s.id = static_cast<uint32_t>(self->shown_.size() + 1);
                // Stored before the reply is sent, so a client that has its answer can count on
                // finding the notification in shown().
                self->shown_.push_back(s);
            }
            g_dbus_method_invocation_return_value(inv, g_variant_new("(u)", s.id));
        } else {
            // CloseNotification ends here with an empty reply; the recorded entry is kept.
            g_dbus_method_invocation_return_value(inv, nullptr);
        }
    }

    void run(const std::string& address) {
        GMainContext* ctx = g_main_context_new();
        // Must come before the connection is made and the object registered: GDBus delivers calls
        // to the context that is the thread default at that moment. Otherwise onCall would wait
        // for the test's own main loop to run.
        g_main_context_push_thread_default(ctx);
        loop_ = g_main_loop_new(ctx, FALSE);
        // A separate connection, not the shared one from g_bus_get_sync, so the server and the
        // client code in this process talk through the bus as two different peers.
        conn_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        bool ok = conn_ != nullptr;
        if (ok) {
            g_dbus_connection_set_exit_on_close(conn_, FALSE);
            GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
            static const GDBusInterfaceVTable vtable = {&NotificationServer::onCall, nullptr, nullptr, {}};
            g_dbus_connection_register_object(conn_, "/org/freedesktop/Notifications", info->interfaces[0], &vtable,
                                              this, nullptr, nullptr);
            // The registration keeps its own reference to the interface description, so the parsed
            // tree can go.
            g_dbus_node_info_unref(info);
            // The name is requested after the object is registered, so a client that sees the name
            // owned also finds an object that answers. Flag 4 asks the bus not to queue this
            // connection behind another owner.
            GVariant* r = g_dbus_connection_call_sync(conn_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "RequestName",
                                                      g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
                                                      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            ok = r != nullptr;
            if (r) g_variant_unref(r);
        }
        {
            // Set under the mutex, so the constructor cannot check the state and then miss the
            // wake-up before it starts waiting.
            std::lock_guard lock(mutex_);
            state_ = ok ? 1 : 2;
        }
        ready_.notify_all();
        // Serves calls until the destructor quits the loop. The connection is then closed on this
        // same thread, before the destructor's join returns.
        if (ok) g_main_loop_run(loop_);
        if (conn_) {
            g_dbus_connection_close_sync(conn_, nullptr, nullptr);
            g_object_unref(conn_);
        }
        g_main_loop_unref(loop_);
        g_main_context_pop_thread_default(ctx);
        g_main_context_unref(ctx);
    }

    // This pointer and conn_ are written by the server's thread before state_ changes and used by
    // other threads after the constructor has seen that change. The mutex around state_ makes them
    // visible.
    GMainLoop* loop_ = nullptr;
    GDBusConnection* conn_ = nullptr;
    std::atomic<bool> actions_{true};
    std::mutex mutex_;
    std::condition_variable ready_;
    // 0 while starting, 1 when serving, 2 when there is no connection or the name request failed.
    int state_ = 0;
    std::vector<Shown> shown_;
    // Declared last, so the mutex, the condition variable and the list are already constructed
    // when run() starts using them.
    std::thread thread_;
};

// Gives the whole suite one private bus and one server, while each test gets a data folder of its
// own. The server's list therefore carries over from test to test.
class DesktopService : public ::testing::Test {
protected:
    // Whatever fails here leaves server_ null, and SetUp then skips the tests. DeliveryProcess
    // inherits this function, so it runs again for that suite with a new bus.
    static void SetUpTestSuite() {
        busDir_ = new TempDir;
        int out[2];
        if (pipe(out) != 0) return;
        const std::string listen = "unix:path=" + busDir_->path() + "/bus";
        busPid_ = fork();
        if (busPid_ == 0) {
            // The daemon prints its address to standard output, which is the pipe the parent
            // reads.
            dup2(out[1], 1);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", ("--address=" + listen).c_str(),
                   "--print-address=1", static_cast<char*>(nullptr));
            // Reached when dbus-daemon cannot be started. _exit leaves without running the test
            // program's own exit handlers in the forked copy.
            _exit(127);
        }
        // The parent's write end has to be closed, or the read below would never see the end of
        // the pipe when the child dies without printing an address.
        close(out[1]);
        // The daemon prints its address once it is listening, so reading up to the newline also
        // waits until clients can connect.
        std::string address;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') address += c;
        close(out[0]);
        if (address.empty()) return;
        // Kept before it is overwritten. An empty optional means the variable was not set, and
        // teardown then removes it instead of setting it to an empty value.
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) oldAddress_ = old;
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        // The game's connection must not end the test process when the bus goes away.
        if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_set_exit_on_close(bus, FALSE);
            g_object_unref(bus);
        }
        server_ = new NotificationServer(address);
    }
    static void TearDownTestSuite() {
        // The server goes first, so it closes its connection while the bus is still there.
        delete server_;
        server_ = nullptr;
        if (busPid_ > 0) {
            kill(busPid_, SIGTERM);
            // Collects the ended daemon, so no process is left behind and its folder is deleted
            // only after it has stopped.
            waitpid(busPid_, nullptr, 0);
        }
        if (oldAddress_)
            setenv("DBUS_SESSION_BUS_ADDRESS", oldAddress_->c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        delete busDir_;
    }
    void SetUp() override {
        if (!server_ || !server_->running()) GTEST_SKIP() << "no dbus-daemon to run a private bus";
        // An earlier test may have turned actions off on the shared server.
        server_->setActions(true);
    }

    // Runs the game's frames until `done`, each frame waiting for the bus to deliver something.
    static bool framesUntil(DesktopNotifications& n, const std::function<bool()>& done) {
        // A guard for a server that never answers, not a timing of the behaviour.
        bool expired = false;
        // The timer sits on the default context, so when it fires it also wakes the blocking
        // iteration below and the loop can see `expired`.
        guint guard = g_timeout_add(15000, [](gpointer e) { *static_cast<bool*>(e) = true; return G_SOURCE_REMOVE; }, &expired);
        while (!done() && !expired) {
            // Blocks until something arrives. Signals for the game's connection are handed over
            // here, so a click has no effect until frames run.
            g_main_context_iteration(nullptr, TRUE);
            n.tick(kNow + 2);
        }
        // A timer that fired has already removed itself. One that has not must go now, because it
        // points at a local variable.
        if (!expired) g_source_remove(guard);
        return done();
    }

    static inline TempDir* busDir_ = nullptr;
    static inline pid_t busPid_ = -1;
    static inline std::optional<std::string> oldAddress_;
    static inline NotificationServer* server_ = nullptr;
    TempDir data_;
};

TEST_F(DesktopService, ADueReminderIsShownAndAClickOnItOpensTheGame) {
    DesktopNotifications n(data_.path());
    std::vector<std::string> heard;
    n.start([&](const std::string& extra) { heard.push_back(extra); });
    n.schedule({5000, kNow + 1, "Glimmerdell", "Hooray! Let's work together!", "Cool!", "7"});
    size_t before = server_->shown().size();
    n.tick(kNow + 1);
    auto shown = server_->shown();
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_EQ(shown.back().app, "Glimmerdell");
    EXPECT_EQ(shown.back().summary, "Glimmerdell");
    EXPECT_EQ(shown.back().body, "Hooray! Let's work together!");
    // Actions travel as pairs of id and label. "default" is the click on the notification itself
    // and "open" is the button; both carry the reminder's label.
    EXPECT_EQ(shown.back().actions, (std::vector<std::string>{"default", "Cool!", "open", "Cool!"}));

    size_t mark = Trace::get().history().size();
    server_->click(shown.back().id, "default");
    ASSERT_TRUE(framesUntil(n, [&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<std::string>{"7"});
    EXPECT_EQ(n.openedFrom(), "7");
    bool recorded = false;
    auto& h = Trace::get().history();
    for (size_t i = mark; i < h.size(); ++i) recorded |= h[i]["kind"] == "notification" && h[i]["op"] == "opened" && h[i]["extra"] == "7";
    EXPECT_TRUE(recorded);
}

TEST_F(DesktopService, ADismissedReminderCannotOpenTheGameLater) {
    DesktopNotifications n(data_.path());
    std::vector<std::string> heard;
    n.start([&](const std::string& extra) { heard.push_back(extra); });
    n.schedule({2000, kNow + 1, "Glimmerdell", "Let's have more fun!", "Cool!", "1"});
    n.schedule({3000, kNow + 1, "Glimmerdell", "Discover more Princess gifts!", "Cool!", "2"});
    n.tick(kNow + 1);
    auto shown = server_->shown();
    ASSERT_GE(shown.size(), 2u);
    // Earlier tests may have left entries in the list, so the two reminders are taken from its
    // end, in the order they were scheduled.
    const uint32_t first = shown[shown.size() - 2].id, second = shown.back().id;
    server_->dismiss(first);
    // This late click reaches the game before the one on the second reminder, since the bus keeps
    // one sender's messages in order. Once "2" is heard, the first click has been handled too, so
    // its absence from `heard` proves that it was ignored.
    server_->click(first, "default");
    server_->click(second, "open");
    ASSERT_TRUE(framesUntil(n, [&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<std::string>{"2"});
}

TEST_F(DesktopService, AServiceWithoutActionsShowsTheReminderWithoutButtons) {
    // Has to come before the tick that shows the reminder, so that the server no longer offers
    // actions by then.
    server_->setActions(false);
    DesktopNotifications n(data_.path());
    n.start(nullptr);
    n.schedule({4000, kNow + 1, "Glimmerdell", "Help the Princess solve more puzzles!", "Cool!", "3"});
    n.tick(kNow + 1);
    auto shown = server_->shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().body, "Help the Princess solve more puzzles!");
    EXPECT_TRUE(shown.back().actions.empty());
}

constexpr int64_t kOneDay = 24LL * 60 * 60 * 1000;
constexpr const char* kAppId = "com.quillonmedia.glimmerdell";

// The schedule as the game leaves it when it closes.
void closedGameSchedule(const std::string& dir, const std::vector<Reminder>& reminders) {
    DesktopNotifications game(dir);
    game.start(nullptr);
    game.cancelAll();
    for (auto& r : reminders) game.schedule(r);
    // An empty string means the save succeeded. On return `game` is destroyed, which gives up the
    // schedule so that deliverDue can take it.
    ASSERT_EQ(game.save(), "");
}

std::vector<int> scheduledIds(const std::string& dir) {
    std::vector<int> ids;
    // Reads the stored file directly, without starting a DesktopNotifications that would act as a
    // running game. A missing or unusable document gives an empty list.
    StoreFile file(dir, "notifications");
    const nlohmann::json doc = file.load();
    if (doc.is_object() && doc.contains("reminders"))
        for (auto& r : doc["reminders"]) ids.push_back(r["id"].get<int>());
    return ids;
}

// Three reminders a day apart. At two days and one second the first two are due and 4000 is not,
// which is the moment the tests below use.
const std::vector<Reminder> kSeries = {
    {2000, kNow + 1 * kOneDay, "Glimmerdell", "Let's have more fun!", "Cool!", "1"},
    {3000, kNow + 2 * kOneDay, "Glimmerdell", "Discover more Princess gifts!", "Cool!", "2"},
    {4000, kNow + 3 * kOneDay, "Glimmerdell", "Help the Princess solve more puzzles!", "Cool!", "3"},
};

TEST_F(DesktopService, TheTimersModeShowsTheLatestDueReminderOnceAndAClickStartsTheGame) {
    closedGameSchedule(data_.path(), kSeries);
    size_t seen = server_->shown().size();
    std::vector<std::string> launched;
    // The child clicks the reminder once it is on the screen.
    std::thread child([&] {
        // The click is part of what deliverDue returns, so it has to come from a second thread
        // while that call is still in progress.
        if (auto s = server_->awaitShown(seen)) server_->click(s->id, "default");
    });
    DesktopNotifications timer(data_.path());
    timer.setDesktopEntry(kAppId);
    auto d = timer.deliverDue(kNow + 2 * kOneDay + 1000, 15000, [&](const std::string& extra) { launched.push_back(extra); });
    // Joined before the first assertion: a failed ASSERT leaves the function, and destroying a
    // thread that is still joinable ends the program.
    child.join();

    ASSERT_TRUE(d.shown);
    EXPECT_EQ(d.shown->id, 3000);
    // Reminder 2000 was due as well but gave way to the later 3000, so one notification stands for
    // both.
    EXPECT_EQ(d.superseded, 1);
    EXPECT_EQ(d.clicked, "2");
    EXPECT_EQ(launched, std::vector<std::string>{"2"});
    auto shown = server_->shown();
    ASSERT_EQ(shown.size(), seen + 1);
    EXPECT_EQ(shown.back().body, "Discover more Princess gifts!");
    EXPECT_EQ(shown.back().icon, kAppId);
    EXPECT_EQ(shown.back().desktopEntry, kAppId);
    // Both due ones are recorded as shown; the next one waits for its day.
    EXPECT_EQ(scheduledIds(data_.path()), std::vector<int>{4000});

    DesktopNotifications again(data_.path());
    auto second = again.deliverDue(kNow + 2 * kOneDay + 2000, 0, nullptr);
    EXPECT_FALSE(second.shown);
    EXPECT_EQ(server_->shown().size(), seen + 1);
}

TEST_F(DesktopService, WithoutANotificationServiceDueRemindersStayDue) {
    closedGameSchedule(data_.path(), kSeries);
    // Not null here: the suite sets the variable before it creates the server, and without a
    // server the test is skipped.
    std::optional<std::string> address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::optional<std::string> runtime;
    if (const char* r = std::getenv("XDG_RUNTIME_DIR")) runtime = r;
    // Both variables have to change, because GIO looks for a socket named "bus" in XDG_RUNTIME_DIR
    // when no address is given.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", data_.path().c_str(), 1);  // a runtime folder without a bus
    auto d = DesktopNotifications(data_.path()).deliverDue(kNow + 2 * kOneDay + 1000, 0, nullptr);
    // The environment is restored before the assertions, so a failure cannot leave later tests
    // without their bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
    if (runtime) setenv("XDG_RUNTIME_DIR", runtime->c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(d.shown);
    EXPECT_EQ(d.problem, "no session bus");
    EXPECT_EQ(scheduledIds(data_.path()), (std::vector<int>{2000, 3000, 4000}));

    // The next run with a service shows what has been waiting.
    DesktopNotifications later(data_.path());
    auto shownLater = later.deliverDue(kNow + 2 * kOneDay + 5000, 0, nullptr);
    ASSERT_TRUE(shownLater.shown);
    EXPECT_EQ(shownLater.shown->id, 3000);
}

TEST_F(DesktopService, TheTimersModeLeavesTheScheduleToARunningGame) {
    closedGameSchedule(data_.path(), kSeries);
    DesktopNotifications game(data_.path());
    game.start(nullptr);  // the game is open and owns the schedule
    size_t seen = server_->shown().size();
    // `game` stays in scope until the test ends, so it holds the schedule during the whole
    // deliverDue call.
    DesktopNotifications timer(data_.path());
    auto d = timer.deliverDue(kNow + 2 * kOneDay + 1000, 0, nullptr);
    EXPECT_FALSE(d.shown);
    EXPECT_EQ(server_->shown().size(), seen);
    EXPECT_EQ(scheduledIds(data_.path()), (std::vector<int>{2000, 3000, 4000}));
}

// The program as the desktop runs it: the game started at T, closed; two days later the
// timer starts `glimmerdell --deliver-reminders` as a process of its own.
class DeliveryProcess : public DesktopService {
protected:
    void SetUp() override {
        DesktopService::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function alone, so the skip has to be
        // checked here before going on.
        if (IsSkipped()) return;
        exe_ = std::string(GLIMMER_TEST_BUILD_DIR) + "/glimmerdell";
        if (!std::filesystem::exists(exe_)) GTEST_SKIP() << exe_ << " is not built";
    }
    pid_t start(int64_t nowMs, std::vector<std::string> args) {
        args.insert(args.begin(), exe_);
        for (auto a : {"--data-dir", data_.path().c_str()}) args.push_back(a);
        const std::string now = std::to_string(nowMs), config = data_ / "config";
        pid_t pid = fork();
        if (pid == 0) {
            // Set in the child, so the test's own environment stays as it is. The bus address is
            // inherited, which sends the program's notifications to the private server.
            setenv("GLIMMER_TEST_NOW_MS", now.c_str(), 1);
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            std::vector<char*> argv;
            // The pointers refer to the strings in `args`, which stay alive until execv replaces
            // the process; execv needs the null entry that follows as the end of the list.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe_.c_str(), argv.data());
            _exit(127);
        }
        return pid;
    }
    // Waits for the process and returns its exit code: 127 when the program could not be started,
    // -1 when a signal ended it.
    static int finish(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string exe_;
};

TEST_F(DeliveryProcess, AReminderDueWhileTheGameIsClosedIsDeliveredOnce) {
    constexpr int64_t T = kNow;
    ASSERT_EQ(finish(start(T, {"--headless", "--documents-dir", data_ / "docs"})), 0);
    EXPECT_EQ(scheduledIds(data_.path()).size(), 17u);

    size_t seen = server_->shown().size();
    // Not waited for yet: the process is still running while its notification is open, and the
    // test has to see and dismiss that first.
    pid_t timer = start(T + 2 * kOneDay, {"--deliver-reminders", "--trace", data_ / "deliver.jsonl"});
    auto shown = server_->awaitShown(seen);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->summary, "Glimmerdell");
    EXPECT_EQ(shown->body, "Discover more Princess gifts!");
    EXPECT_EQ(shown->desktopEntry, kAppId);
    server_->dismiss(shown->id);  // the child closes it: the mode ends
    EXPECT_EQ(finish(timer), 0);
    EXPECT_EQ(scheduledIds(data_.path()).size(), 15u);  // the 1-day and 2-day reminders are done

    // The next run of the timer that day finds nothing due.
    ASSERT_EQ(finish(start(T + 2 * kOneDay + 3600 * 1000, {"--deliver-reminders"})), 0);
    EXPECT_EQ(server_->shown().size(), seen + 1);
}

}  // namespace
}  // namespace glimmer

#endif  // GLIMMER_HAVE_LIBNOTIFY
