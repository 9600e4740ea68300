// Store files met in the wild: copies that cannot be read, links planted at the temp file,
// hand-edited or hostile payloads, and a sequence counter at its end.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "platform/base/Trace.h"
#include "platform/services/Notifications.h"
#include "platform/services/Store.h"
#include "tools/TempDir.h"

namespace glimmer {
namespace {

using testing_support::TempDir;
using testing_support::slurp;
using testing_support::spit;
using testing_support::contains;

// The tests add .json to this name for the current copy, and .json.prev or .json.tmp for the files
// beside it.
const std::string kDecoration = "myDataGlimmerdell";

// The checksum a copy carries, computed here independently of the store.
std::string crcOf(const std::string& name, uint64_t seq, const std::string& payloadText) {
    // The common CRC-32, worked out bit by bit: it starts from all ones, uses the reflected
    // polynomial and is inverted at the end. Name, sequence and payload are joined by newlines, so
    // a change to any of them changes the sum. The result is eight lowercase hex digits, and hex
    // has one more place for the closing zero.
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : name + "\n" + std::to_string(seq) + "\n" + payloadText) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", c ^ 0xFFFFFFFFu);
    return hex;
}

// A copy as the store writes it, with any payload text and sequence number.
std::string copyText(const std::string& name, uint64_t seq, const std::string& payloadText) {
    // The payload goes in as raw text without being parsed. A test can therefore pass an array or
    // a number and still get a matching checksum, which leaves the shape of the payload as the
    // only fault.
    return "{\"crc32\":\"" + crcOf(name, seq, payloadText) + "\",\"name\":\"" + name + "\",\"payload\":" + payloadText +
           ",\"seq\":" + std::to_string(seq) + "}\n";
}

// Two saves: hair 2 in `.prev`, hair 3 in the current copy.
void twoSaves(const std::string& dir) {
    auto s = FileStoreFactory(dir).open(kDecoration);
    s->setInt("hair", 2);
    s->flush();
    s->setInt("hair", 3);
    s->flush();
}

// Until the returned undo runs, the next open() in this process fails with EMFILE. (A plain
// function, not an object's destructor: the sanitizers' own checks need descriptors too.)
std::function<void()> useUpFileDescriptors() {
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    // dup returns the lowest free number, which is closed again at once. The limit is one more
    // than the highest number allowed, so setting it to this value leaves nothing to open. With 0,
    // 1 and 2 in use, dup gives 3, and a limit of 3 allows only 0 to 2. Descriptors already open
    // go on working.
    int lowest = ::dup(0);
    ::close(lowest);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(lowest);
    setrlimit(RLIMIT_NOFILE, &tight);
    // saved is captured by value, as the local is gone by the time the undo runs. Only the soft
    // limit was lowered, so it can be raised again without special rights.
    return [saved] { setrlimit(RLIMIT_NOFILE, &saved); };
}

struct Unreadable {
    const char* what;
    // Makes the copies unreadable until the returned undo runs.
    std::function<std::function<void()>(const std::string& path)> apply;
};

TEST(StoreUnreadable, ACopyThatCannotBeReadStaysInPlaceAndIsNeverWrittenOver) {
    const std::vector<Unreadable> cases = {
        {"no file descriptor left", [](const std::string&) { return useUpFileDescriptors(); }},
        {"a folder where the current copy was",
         [](const std::string& path) {
             // The file is kept under another name while a folder takes its place, so the path
             // exists but cannot be read as a file. The undo removes the folder first, because a
             // file cannot be renamed over a folder.
             std::filesystem::rename(path, path + ".moved");
             std::filesystem::create_directory(path);
             return std::function<void()>([path] {
                 std::filesystem::remove(path);
                 std::filesystem::rename(path + ".moved", path);
             });
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        twoSaves(dir.path());
        const std::string path = dir / (kDecoration + ".json");
        const std::string current = slurp(path), previous = slurp(path + ".prev");
        size_t mark = Trace::get().history().size();
        {
            // Declared outside the inner block so that results can be gathered while reads fail
            // and checked only after the undo, when descriptors are available again.
            std::unique_ptr<Store> s;
            bool empty = false, flushed = true;
            {
                auto undo = c.apply(path);
                s = FileStoreFactory(dir.path()).open(kDecoration);
                empty = s->keys().empty();
                s->setInt("hair", 0);
                flushed = s->flush();
                undo();
            }
            EXPECT_TRUE(empty) << "the game runs on defaults";
            EXPECT_FALSE(flushed);
            // A copy that could not be read is not a missing one. If this store began to write
            // later, its hair 0 would replace the 3 still on disk.
            EXPECT_FALSE(s->flush()) << "nothing of this run is written, even once reads work again";
            // Setting aside is for damaged copies; this one is only out of reach and has to keep
            // its name.
            EXPECT_TRUE(static_cast<FileStore&>(*s).file().setAside().empty());
        }
        // The exact list also rules out a leftover temp file or a .corrupt copy.
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{kDecoration + ".json", kDecoration + ".json.prev"}));
        EXPECT_EQ(slurp(path), current);
        EXPECT_EQ(slurp(path + ".prev"), previous);
        bool said = false;
        auto& h = Trace::get().history();
        for (size_t i = mark; i < h.size(); ++i)
            if (h[i]["kind"] == "trace" && h[i]["text"].get<std::string>().find("cannot read") != std::string::npos)
                said = true;
        EXPECT_TRUE(said) << "the trace says why the progress is not there";
        EXPECT_EQ(FileStoreFactory(dir.path()).open(kDecoration)->getInt("hair", -1), 3) << "the next launch has it back";
    }
}

TEST(StoreLinks, ALinkPlantedAtTheTempFileIsNeverWrittenThrough) {
    TempDir dir;
    twoSaves(dir.path());
    const std::string outside = dir / "outside.txt";
    spit(outside, "a file of someone else's");
    const std::string tmp = dir / (kDecoration + ".json.tmp");
    // The link sits where flush puts its temp file. An ordinary open for writing would follow it
    // and overwrite outside.txt.
    ASSERT_EQ(::symlink(outside.c_str(), tmp.c_str()), 0);

    auto s = FileStoreFactory(dir.path()).open(kDecoration);
    s->setInt("hair", 4);
    EXPECT_TRUE(s->flush()) << s->lastError();
    EXPECT_EQ(slurp(outside), "a file of someone else's");
    struct stat st;
    // lstat looks at the link itself. stat would follow it to outside.txt, which exists, and so
    // could not show whether the link is gone.
    EXPECT_NE(::lstat(tmp.c_str(), &st), 0) << "the link is gone, not followed";
    EXPECT_EQ(FileStoreFactory(dir.path()).open(kDecoration)->getInt("hair", -1), 4);
}

TEST(StoreLinks, ANewFileIsNeverCreatedThroughALink) {
    TempDir dir;
    const std::string outside = dir / "outside.txt";
    spit(outside, "keep me");
    const std::string at = dir / "new.bin";
    ASSERT_EQ(::symlink(outside.c_str(), at.c_str()), 0);
    // writeSynced reports failure as a text, so anything but an empty result means it refused.
    EXPECT_NE(writeSynced(at, "overwritten", nullptr), "");
    EXPECT_EQ(slurp(outside), "keep me");
}

// nested(2) gives [[]]: as many closing brackets as opening ones, so the depth is the only unusual
// thing about it.
std::string nested(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// copy takes the store's name because the checksum covers it. A text made for another name would
// be turned down for that and not for the fault the row is about.
struct Hostile {
    const char* what;
    std::function<std::string(const std::string& name)> copy;
};

// Each is a current copy that must be set aside like any damaged one, the good `.prev` used.
const std::vector<Hostile> kHostileCopies = {
    {"payload an array", [](const std::string& n) { return copyText(n, 5, "[1,2,3]"); }},
    {"payload a number", [](const std::string& n) { return copyText(n, 5, "7"); }},
    {"payload null", [](const std::string& n) { return copyText(n, 5, "null"); }},
    {"payload nested 70000 deep", [](const std::string& n) { return copyText(n, 5, "{\"a\":" + nested(70000) + "}"); }},
    {"document nested 70000 deep", [](const std::string&) { return nested(70000); }},
    {"payload nested past the bound",
     [](const std::string& n) { return copyText(n, 5, "{\"a\":" + nested(kMaxStoreDepth) + "}"); }},
    {"a good copy padded past the size cap",
     [](const std::string& n) { return copyText(n, 5, "{\"hair\":9}") + std::string(kMaxStoreBytes, ' '); }},
    {"sequence negative", [](const std::string& n) {
         // The number is changed after the checksum was made for 5. The 7 is the length of
         // "seq":5.
         std::string t = copyText(n, 5, "{\"hair\":9}");
         t.replace(t.find("\"seq\":5"), 7, "\"seq\":-5");
         return t;
     }},
};

TEST(StoreHostile, EveryStoreSetsAHostileCopyAsideAndUsesTheGoodOne) {
    for (const std::string& name : {kDecoration, std::string("myDataWavelarkglimmerdell"), std::string("glimmerdellInstall")}) {
        for (auto& c : kHostileCopies) {
            SCOPED_TRACE(name + ": " + c.what);
            TempDir dir;
            {
                auto s = FileStoreFactory(dir.path()).open(name);
                s->setInt("hair", 2);
                s->flush();
                s->setInt("hair", 3);
                s->flush();
            }
            const std::string path = dir / (name + ".json");
            const std::string bad = c.copy(name);
            spit(path, bad);
            auto s = FileStoreFactory(dir.path()).open(name);
            // The value tells which copy was used: 2 comes from .prev, 9 would come from a hostile
            // copy that carries hair, and -1 would mean neither was read.
            EXPECT_EQ(s->getInt("hair", -1), 2);
            auto& aside = static_cast<FileStore&>(*s).file().setAside();
            ASSERT_EQ(aside.size(), 1u);
            // Equal length shows that the bad copy was kept whole and not cut at a bound.
            EXPECT_EQ(slurp(path + ".corrupt-1").size(), bad.size());
            // A store that had to fall back must still save, and the next open has to find the new
            // value and not the old copy.
            s->setInt("hair", 4);
            ASSERT_TRUE(s->flush());
            EXPECT_EQ(FileStoreFactory(dir.path()).open(name)->getInt("hair", -1), 4);
        }
    }
}

TEST(StoreHostile, TheReminderScheduleSetsAHostileCopyAsideToo) {
    for (auto& c : kHostileCopies) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const Reminder r{2000, 1766448000000, "Glimmerdell", "Come play!", "Cool!", "1"};
        {
            DesktopNotifications n(dir.path());
            n.start(nullptr);
            n.schedule(r);
            ASSERT_EQ(n.save(), "");
            // The first save holds r alone and the second holds both reminders. Finding only r
            // later therefore proves that the previous copy was read.
            n.schedule({3000, 1766448000001, "Glimmerdell", "Again!", "Cool!", "2"});
            ASSERT_EQ(n.save(), "");
        }
        // The schedule is kept in the same format under the name notifications, so the same
        // hostile copies fit it.
        spit(dir / "notifications.json", c.copy("notifications"));
        DesktopNotifications n(dir.path());
        n.start(nullptr);
        EXPECT_EQ(n.scheduled(), std::vector<Reminder>{r});
        EXPECT_TRUE(contains(dir.entries(), "notifications.json.corrupt-1"));
    }
}

TEST(StoreSequence, SavesGoOnAcrossTheEndOfTheSequenceCounter) {
    // Starting at the maximum, the first save already wraps; starting one below, the second does.
    // Four saves go past the end in both cases.
    for (uint64_t top : {std::numeric_limits<uint64_t>::max(), std::numeric_limits<uint64_t>::max() - 1}) {
        SCOPED_TRACE(top);
        TempDir dir;
        const std::string path = dir / (kDecoration + ".json");
        spit(path, copyText(kDecoration, top, "{\"hair\":1}"));
        for (int64_t hair = 2; hair <= 5; ++hair) {
            // Opens the store anew for each save, so every round has to choose the newer copy from
            // disk. A plain greater-than would prefer the copy numbered at the maximum to the one
            // numbered 0 after it, and hair would fall behind.
            auto s = FileStoreFactory(dir.path()).open(kDecoration);
            ASSERT_EQ(s->getInt("hair", -1), hair - 1);
            s->setInt("hair", hair);
            ASSERT_TRUE(s->flush());
        }
        EXPECT_EQ(FileStoreFactory(dir.path()).open(kDecoration)->getInt("hair", -1), 5);
        // A counter that starts over must not be taken for damage.
        EXPECT_FALSE(contains(dir.entries(), kDecoration + ".json.corrupt-1"));
    }
}

TEST(StoreSequence, OrderFollowsTheCounterAcrossItsWrap) {
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    // The order goes round the circle of 64-bit numbers, and a comes after b when the way up from
    // b to a is the short one. From kMax to 0 is one step and from kMax - 1 to 3 is five, so both
    // count as after. Equal numbers do not.
    const struct {
        uint64_t a, b;
        bool after;
    } cases[] = {
        {2, 1, true}, {1, 2, false}, {1, 1, false}, {0, kMax, true}, {kMax, 0, false}, {3, kMax - 1, true},
    };
    for (auto& c : cases) EXPECT_EQ(sequenceAfter(c.a, c.b), c.after) << c.a << " after " << c.b;
}

}  // namespace
}  // namespace glimmer
