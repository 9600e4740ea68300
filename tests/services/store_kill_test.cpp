// A writer killed at any moment leaves the store with its old or its new values, never damaged
// and never reset. The writer is a forked child of the test, killed with SIGKILL.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/base/Trace.h"
#include "platform/services/Store.h"
#include "tools/TempDir.h"

namespace glimmer {
namespace {

using testing_support::TempDir;

// The name holds a '+', which safeFileName turns into %2B, so these tests also run through an
// escaped file name.
const std::string kName = "myDataWavelark+glimmerdell";

// The values of generation k: several keys of several types that must always agree.
void writeGeneration(Store& s, int64_t k) {
    // The setters change memory only. The four keys reach the disk together at the next flush,
    // which is why a reader may demand that they agree.
    s.setInt("counter", k);
    // The padding makes the file length vary between generations: k = 36 adds 36 characters and k
    // = 37 adds none, so a newer file can be shorter than the one it replaces.
    s.setText("label", "value-" + std::to_string(k) + std::string(static_cast<size_t>(k % 37), 'x'));
    s.setNumber("half", static_cast<double>(k) + 0.25);
    s.setBool("even", k % 2 == 0);
}

// The generation the store holds, or a description of what is wrong with it.
std::variant<int64_t, std::string> readGeneration(const std::string& dir) {
    auto s = FileStoreFactory(dir).open(kName);
    // Checked first, because after a fallback to the previous copy the values would still agree
    // with each other and hide the damage.
    if (!static_cast<FileStore&>(*s).file().setAside().empty()) return std::string("damaged copy found");
    // Only seedStore writes this key, so its loss means the store began again from empty. The
    // random test sorts failures by the "reset" prefix of these messages.
    if (s->getText("sentinel", "") != "kept") return std::string("reset: sentinel lost");
    int64_t k = s->getInt("counter", -1);
    if (k < 0) return std::string("reset: no counter");
    // Each default is a value that cannot match, so a missing key or one of the wrong type counts
    // as a mismatch. For k = 8 "even" should be true and its default is false.
    if (s->getText("label", "") != "value-" + std::to_string(k) + std::string(static_cast<size_t>(k % 37), 'x') ||
        s->getNumber("half", -1) != static_cast<double>(k) + 0.25 || s->getBool("even", k % 2 != 0) != (k % 2 == 0))
        return std::string("keys of different generations");
    return k;
}

void seedStore(const std::string& dir, int64_t k) {
    auto s = FileStoreFactory(dir).open(kName);
    s->setText("sentinel", "kept");
    writeGeneration(*s, k);
    ASSERT_TRUE(s->flush());
}

// Runs `body` in a child process; returns the wait status.
int inChild(const std::function<void()>& body) {
    // Set before the fork because the child starts with a copy of the parent's memory and so
    // inherits the setting.
    Trace::get().setKeepHistory(false);
    pid_t pid = fork();
    if (pid == 0) {
        body();
        // Leaves without exit handlers, destructors of the caller's frames or a second flush of
        // copied stdio buffers. Status 0 tells the parent that the body ran to its end without
        // being killed.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Trace::get().setKeepHistory(true);
    return status;
}

// WTERMSIG has a meaning only when WIFSIGNALED holds, so the order matters. A normal exit or
// another signal does not count.
bool killed(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

struct StepCase {
    WriteStep step;
    bool expectNew;
};

TEST(StoreKill, KilledBeforeEachStepOfAWriteLeavesOldOrNewAndRecovers) {
    // Replace is the turning point: a kill just before it must leave the old generation, a kill at
    // any later step the new one. SIGKILL ends the process but not the kernel's file cache, so a
    // rename not yet synced is still seen.
    const StepCase cases[] = {
        {WriteStep::CreateTemp, false}, {WriteStep::WriteTemp, false}, {WriteStep::SyncTemp, false},
        {WriteStep::KeepPrevious, false}, {WriteStep::Replace, false}, {WriteStep::SyncFolder, true},
        {WriteStep::Done, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(writeStepName(c.step));
        for (int round = 0; round < 2; ++round) {  // round 1: a copy of each kind already on disk
            TempDir dir;
            seedStore(dir.path(), 10);
            if (round == 1) {
                auto s = FileStoreFactory(dir.path()).open(kName);
                writeGeneration(*s, 11);
                s->flush();
            }
            // The last generation flushed before the child starts, so the child writes 11 in round
            // 0 and 12 in round 1.
            const int64_t old = round == 0 ? 10 : 11;
            int status = inChild([&] {
                WriteHooks hooks;
                hooks.beforeStep = [&](WriteStep s) {
                    if (s == c.step) raise(SIGKILL);
                };
                auto s = FileStoreFactory(dir.path(), &hooks).open(kName);
                writeGeneration(*s, old + 1);
                s->flush();
            });
            ASSERT_TRUE(killed(status)) << "the kill point was never reached";
            auto got = readGeneration(dir.path());
            // The message is evaluated only when the assertion fails, which is when the variant
            // does hold the string; otherwise std::get would throw.
            ASSERT_TRUE(std::holds_alternative<int64_t>(got)) << std::get<std::string>(got);
            EXPECT_EQ(std::get<int64_t>(got), c.expectNew ? old + 1 : old);

            // The next run writes on as usual.
            {
                auto s = FileStoreFactory(dir.path()).open(kName);
                writeGeneration(*s, 50);
                ASSERT_TRUE(s->flush()) << s->lastError();
            }
            got = readGeneration(dir.path());
            ASSERT_TRUE(std::holds_alternative<int64_t>(got)) << std::get<std::string>(got);
            EXPECT_EQ(std::get<int64_t>(got), 50);
        }
    }
}

struct TearCase {
    const char* what;
    size_t (*offset)(size_t total);
};

TEST(StoreKill, WriterKilledPartWayThroughTheBytesLeavesTheOldValue) {
    // Offsets are counts of bytes written. For a file of 300 bytes, "a third" kills at 100 and
    // "all but the closing brace" at 298. Even with all 300 written the old value must stand,
    // since the temp file has not replaced the current one.
    const TearCase cases[] = {
        {"first byte", [](size_t) { return size_t{1}; }},
        {"inside the header", [](size_t) { return size_t{12}; }},
        {"a third", [](size_t t) { return t / 3; }},
        {"half", [](size_t t) { return t / 2; }},
        {"all but the closing brace", [](size_t t) { return t - 2; }},
        {"all but the newline", [](size_t t) { return t - 1; }},
        {"every byte, not yet synced", [](size_t t) { return t; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        seedStore(dir.path(), 7);
        int status = inChild([&] {
            WriteHooks hooks;
            // One byte at a time makes the written count pass through every value, so the equality
            // test in the hook cannot be stepped over.
            hooks.pieceSize = 1;
            hooks.afterPiece = [&](size_t written, size_t total) {
                if (written == c.offset(total)) raise(SIGKILL);
            };
            auto s = FileStoreFactory(dir.path(), &hooks).open(kName);
            writeGeneration(*s, 8);
            s->flush();
        });
        ASSERT_TRUE(killed(status));
        auto got = readGeneration(dir.path());
        ASSERT_TRUE(std::holds_alternative<int64_t>(got)) << std::get<std::string>(got);
        EXPECT_EQ(std::get<int64_t>(got), 7);
    }
}

// What the writer says over the pipe: 'R' once it has opened the store, 'B' before a write of
// generation k, 'D' after it.
struct Progress {
    char phase;
    int64_t k;
};

TEST(StoreKill, RandomKillsNeverDamageOrResetTheStore) {
    int kills = 2000;
    if (const char* n = std::getenv("GLIMMER_STORE_KILLS")) kills = std::max(1, std::atoi(n));
    TempDir dir;
    seedStore(dir.path(), 0);
    std::mt19937_64 rng(20261222);
    std::uniform_int_distribution<int> delayUs(0, 2500);
    std::uniform_int_distribution<int> fromStart(0, 99);

    // The generation found after the latest kill, starting with the seeded 0; the next round is
    // judged against it.
    int64_t known = 0;
    int untouched = 0, midOld = 0, midNew = 0, between = 0, failures = 0, corrupt = 0, resets = 0;
    int64_t writesSeen = 0;
    for (int i = 0; i < kills && failures < 5; ++i) {
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        Trace::get().setKeepHistory(false);
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            auto s = FileStoreFactory(dir.path()).open(kName);
            Progress r{'R', 0};
            if (write(fds[1], &r, sizeof r) != sizeof r) _exit(1);
            // Goes on from what the last kill left on disk, so generations keep rising across
            // children. The loop ends only by the kill or a failed pipe write.
            for (int64_t k = s->getInt("counter", 0) + 1;; ++k) {
                writeGeneration(*s, k);
                // Sent after the values are set in memory but before the flush, so a kill ahead of
                // this message has left the disk untouched.
                Progress b{'B', k};
                if (write(fds[1], &b, sizeof b) != sizeof b) _exit(1);
                s->flush();
                Progress d{'D', k};
                if (write(fds[1], &d, sizeof d) != sizeof d) _exit(1);
            }
        }
        // While the parent held this end open, the draining loop below would never see end of
        // file.
        close(fds[1]);
        // Most kills count from the moment the writer is ready, so that they land among its
        // writes however slow the start of a process is; the others may land in the start itself.
        Progress last{'-', known};
        Progress p;
        // About one round in ten skips the wait for 'R', and its delay then runs from the fork.
        if (fromStart(rng) >= 10 && read(fds[0], &p, sizeof p) == sizeof p) last = p;
        timespec ts{0, delayUs(rng) * 1000L};
        nanosleep(&ts, nullptr);
        kill(pid, SIGKILL);
        int status = 0;
        // Once the child is gone no more messages can arrive, so draining the pipe yields the last
        // one it sent.
        waitpid(pid, &status, 0);
        Trace::get().setKeepHistory(true);

        while (read(fds[0], &p, sizeof p) == sizeof p) last = p;
        close(fds[0]);

        auto got = readGeneration(dir.path());
        if (!std::holds_alternative<int64_t>(got)) {
            const std::string& why = std::get<std::string>(got);
            ADD_FAILURE() << "kill " << i << ": " << why;
            ++failures;
            ++(why.rfind("reset", 0) == 0 ? resets : corrupt);
            continue;
        }
        const int64_t k = std::get<int64_t>(got);
        if (last.phase == '-' || last.phase == 'R') {
            EXPECT_EQ(k, known) << "kill " << i << " before any write";
            ++untouched;
        } else if (last.phase == 'D') {
            EXPECT_EQ(k, last.k) << "kill " << i << " after a complete write";
            ++between;
        } else if (k == last.k - 1) {
            // After 'B' both outcomes are right: with 'B' 8 the store may hold 7 or 8. A kill
            // between the end of the flush and 'D' also lands here as new.
            ++midOld;
        } else if (k == last.k) {
            ++midNew;
        } else {
            ADD_FAILURE() << "kill " << i << " during write " << last.k << " read " << k;
            ++failures;
            ++(k < last.k ? resets : corrupt);
        }
        writesSeen += k - known;
        known = k;
    }
    std::printf("store kills=%d before-first-write=%d mid-write-old=%d mid-write-new=%d between-writes=%d "
                "writes-completed=%lld corrupt=%d reset=%d\n",
                kills, untouched, midOld, midNew, between, static_cast<long long>(writesSeen), corrupt, resets);
    RecordProperty("kills", kills);
    RecordProperty("midWriteOld", midOld);
    RecordProperty("midWriteNew", midNew);
    // With the default 2000 kills, more than 200 must fall between 'B' and 'D'.
    EXPECT_GT(midOld + midNew, kills / 10) << "too few kills landed inside a write to mean anything";
}

}  // namespace
}  // namespace glimmer
