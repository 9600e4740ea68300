/*
 * Exercises the key-value store through its factories: typed values, file names, the choice
 * between the current and previous copy, failed writes, and the version that lives in memory. The
 * usual path is to open a store in a fresh temporary folder, set values, flush, and open the same
 * name through a new factory, which sees only what reached the disk. Damage and leftovers are
 * staged by rewriting files between two opens, and write failures by hooks handed to the factory.
 * Flush order matters throughout, because each successful flush raises the sequence number and
 * turns the former current copy into the fallback.
 */
#include "platform/services/Store.h"

#include <cerrno>
#include <fstream>
#include <limits>

#include <gtest/gtest.h>

#include "platform/base/Trace.h"
#include "tools/TempDir.h"

namespace glimmer {
namespace {

using testing_support::TempDir;
using testing_support::slurp;
using testing_support::spit;
using testing_support::contains;

const std::string kPlayer = "myDataWavelark+glimmerdell";

struct TypedCase {
    const char* key;
    StoreValue value;
};

TEST(Store, EveryTypeKeepsItsTypeAndValueAcrossRestart) {
    // Values that a careless text form would change. The int64 limits lose digits if they pass
    // through a double, 2.0 must not come back as the integer 2, and the texts "42" and "true"
    // must stay texts.
    const std::vector<TypedCase> cases = {
        {"off", false},
        {"on", true},
        {"zero", int64_t{0}},
        {"negative", int64_t{-7}},
        {"huge", std::numeric_limits<int64_t>::max()},
        {"tiny", std::numeric_limits<int64_t>::min()},
        {"whole double", 2.0},
        {"tenth", 0.1},
        {"big double", 1e300},
        {"empty text", std::string()},
        {"text", std::string("Let's have \"more\" fun!\n\ttab \xE2\x9C\xA8")},
        {"digits text", std::string("42")},
        {"true text", std::string("true")},
    };
    TempDir dir;
    {
        auto s = FileStoreFactory(dir.path()).open(kPlayer);
        // The lambda takes its argument by value, so T is the plain type without const or
        // reference and the is_same tests can match.
        for (auto& c : cases) std::visit([&](auto v) {
            using T = decltype(v);
            if constexpr (std::is_same_v<T, bool>) s->setBool(c.key, v);
            else if constexpr (std::is_same_v<T, int64_t>) s->setInt(c.key, v);
            else if constexpr (std::is_same_v<T, double>) s->setNumber(c.key, v);
            else s->setText(c.key, v);
        }, c.value);
        ASSERT_TRUE(s->flush()) << s->lastError();
    }
    auto s = FileStoreFactory(dir.path()).open(kPlayer);
    ASSERT_EQ(s->keys().size(), cases.size());
    for (auto& c : cases) {
        const StoreValue* v = s->find(c.key);
        ASSERT_NE(v, nullptr) << c.key;
        // Comparing the variants already covers the type, but checking the index apart shows
        // whether a failure lies in the type or in the value.
        EXPECT_EQ(v->index(), c.value.index()) << c.key;
        EXPECT_EQ(*v, c.value) << c.key;
    }
}

TEST(Store, ReadOfTheWrongTypeGivesTheDefaultAndLeavesOtherKeys) {
    TempDir dir;
    {
        auto s = FileStoreFactory(dir.path()).open(kPlayer);
        s->setInt("nextAchiv", 3);
        s->setBool("matching", false);
        s->setNumber("ratio", 0.5);
        s->setText("name", "hair");
        s->flush();
    }
    auto s = FileStoreFactory(dir.path()).open(kPlayer);
    EXPECT_TRUE(s->getBool("nextAchiv", true));
    // Not even an integer is widened to a double: the stored 3 reads as the default -1.0. In the
    // same way 0.5 read as an integer gives 9 below, not a truncated 0.
    EXPECT_EQ(s->getNumber("nextAchiv", -1.0), -1.0);
    EXPECT_EQ(s->getText("nextAchiv", "d"), "d");
    EXPECT_EQ(s->getInt("matching", 9), 9);
    EXPECT_EQ(s->getInt("ratio", 9), 9);
    EXPECT_FALSE(s->getBool("name", false));
    EXPECT_EQ(s->getInt("missing", 5), 5);
    // The right reads still work after the wrong ones.
    EXPECT_EQ(s->getInt("nextAchiv", 0), 3);
    EXPECT_FALSE(s->getBool("matching", true));
    EXPECT_EQ(s->getNumber("ratio", 0), 0.5);
    EXPECT_EQ(s->getText("name", ""), "hair");
}

TEST(Store, NothingReachesTheDiskBeforeFlush) {
    TempDir dir;
    {
        auto s = FileStoreFactory(dir.path()).open(kPlayer);
        s->setInt("nextAchiv", 1);
        ASSERT_TRUE(s->flush());
        // These two changes are dropped when the store goes out of scope, so closing a store must
        // not flush it.
        s->setInt("nextAchiv", 2);
        s->setBool("tutorialShow", true);
    }
    auto s = FileStoreFactory(dir.path()).open(kPlayer);
    EXPECT_EQ(s->getInt("nextAchiv", 0), 1);
    EXPECT_FALSE(s->has("tutorialShow"));
}

TEST(Store, RemovedKeyIsGoneAfterRestartAndOthersStay) {
    TempDir dir;
    {
        auto s = FileStoreFactory(dir.path()).open("myDataGlimmerdell");
        s->setInt("hair", 3);
        s->setInt("dress", 2);
        s->flush();
        EXPECT_TRUE(s->remove("hair"));
        // The first remove took the key out of memory at once, so the second finds nothing even
        // though no flush has come between.
        EXPECT_FALSE(s->remove("hair"));
        s->flush();
    }
    auto s = FileStoreFactory(dir.path()).open("myDataGlimmerdell");
    EXPECT_EQ(s->keys(), std::vector<std::string>{"dress"});
}

TEST(Store, StoreNamesBecomeDistinctFilesInsideTheDataFolder) {
    // Chosen to collide or escape under a simple scheme. If only the slash were encoded, "a/b" and
    // "a%2Fb" would share a file. The two long names exceed the usual 255-byte limit for a file
    // name and differ only in length, so plain truncation would merge them.
    const std::vector<std::string> names = {
        "myDataWavelark+glimmerdell", "myDataWavelarkglimmerdell", "../escape", "..", ".", "a/b",
        "a%2Fb", "", "%", "with space", "/etc/passwd", std::string(300, 'x'), std::string(301, 'x'),
    };
    TempDir dir;
    {
        FileStoreFactory f(dir.path() + "/data");
        // Each store holds its own index, so if two names shared a file, the later index would
        // overwrite the earlier one and the reads at the end would show it.
        for (size_t i = 0; i < names.size(); ++i) {
            auto s = f.open(names[i]);
            s->setInt("i", static_cast<int64_t>(i));
            ASSERT_TRUE(s->flush()) << names[i] << ": " << s->lastError();
        }
    }
    // Nothing outside the data folder, one file per name.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"data"});
    // One flush per name must leave exactly one file: no previous copy yet and no temp file.
    EXPECT_EQ(dir.entries("data").size(), names.size());
    FileStoreFactory f(dir.path() + "/data");
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(f.open(names[i])->getInt("i", -1), int64_t(i)) << names[i];
}

TEST(Store, SafeFileNamesUseOnlyPlainCharacters) {
    for (std::string name : {"myDataWavelark+glimmerdell", "../..", "a/b\\c", "\n\x01", "sky:12"}) {
        std::string safe = safeFileName(name);
        EXPECT_EQ(safe.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-%~"),
                  std::string::npos)
            << safe;
    }
    // Pins the exact spelling, since a changed encoding would look for existing stores under
    // another file name.
    EXPECT_EQ(safeFileName("myDataWavelark+glimmerdell"), "myDataWavelark%2Bglimmerdell");
}

TEST(Store, EachWriteKeepsThePreviousCopyWithALowerSequence) {
    TempDir dir;
    FileStoreFactory f(dir.path());
    auto s = f.open("myDataGlimmerdell");
    s->setInt("hair", 2);
    s->flush();
    s->setInt("hair", 3);
    s->flush();
    auto& file = static_cast<FileStore&>(*s).file();
    // The first flush writes sequence 1 and the second 2. The previous copy keeps the number it
    // was written with, which is what lets open tell the two apart.
    EXPECT_EQ(file.sequence(), 2u);
    auto cur = nlohmann::json::parse(slurp(file.path()));
    auto prev = nlohmann::json::parse(slurp(file.path() + ".prev"));
    EXPECT_EQ(cur["seq"], 2);
    EXPECT_EQ(prev["seq"], 1);
    EXPECT_EQ(cur["payload"]["hair"], 3);
    EXPECT_EQ(prev["payload"]["hair"], 2);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"myDataGlimmerdell.json", "myDataGlimmerdell.json.prev"}));
}

TEST(Store, TheNewestGoodCopyWinsWhicheverFileHoldsIt) {
    TempDir dir;
    const std::string path = dir / "myDataGlimmerdell.json";
    {
        auto s = FileStoreFactory(dir.path()).open("myDataGlimmerdell");
        s->setInt("hair", 2);
        s->flush();
        s->setInt("hair", 3);
        s->flush();
    }
    // A restored backup swapped the two copies.
    const std::string newer = slurp(path), older = slurp(path + ".prev");
    // The main path now holds sequence 1 with hair 2, and the .prev file sequence 2 with hair 3,
    // so the choice must rest on the sequence and not on the file name.
    spit(path, older);
    spit(path + ".prev", newer);
    auto s = FileStoreFactory(dir.path()).open("myDataGlimmerdell");
    EXPECT_EQ(s->getInt("hair", -1), 3);
    s->setInt("hair", 4);
    ASSERT_TRUE(s->flush());
    // Counting goes on from the highest sequence read, 2, and not from the 1 found at the main
    // path.
    EXPECT_EQ(nlohmann::json::parse(slurp(path))["seq"], 3);
    EXPECT_EQ(nlohmann::json::parse(slurp(path + ".prev"))["payload"]["hair"], 3) << "the good copy stays the fallback";
}

// Damage to the current copy from outside the game (a bad sector, a half-copied backup).
struct Damage {
    const char* what;
    // Takes the full text of the good current file and returns the bytes to put in its place.
    std::function<std::string(const std::string&)> apply;
};

class DamagedStore : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedStore, CurrentCopyDamagedFallsBackToPreviousAndKeepsTheDamagedFile) {
    TempDir dir;
    const std::string path = dir / "myDataGlimmerdell.json";
    {
        auto s = FileStoreFactory(dir.path()).open("myDataGlimmerdell");
        s->setInt("hair", 2);
        s->setInt("dress", 2);
        s->flush();
        s->setInt("hair", 3);
        s->flush();
    }
    const std::string damaged = GetParam().apply(slurp(path));
    spit(path, damaged);

    auto s = FileStoreFactory(dir.path()).open("myDataGlimmerdell");
    // The previous copy was written before hair became 3, so the fallback costs the last write but
    // keeps a whole, consistent set.
    EXPECT_EQ(s->getInt("hair", -1), 2);
    EXPECT_EQ(s->getInt("dress", -1), 2);
    auto& aside = static_cast<FileStore&>(*s).file().setAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0], path + ".corrupt-1");
    // The damaged bytes are kept exactly as found, under a new name.
    EXPECT_EQ(slurp(path + ".corrupt-1"), damaged);

    // The next write goes on from the good copy, and the one after still has a fallback.
    s->setInt("hair", 4);
    ASSERT_TRUE(s->flush());
    auto again = FileStoreFactory(dir.path()).open("myDataGlimmerdell");
    EXPECT_EQ(again->getInt("hair", -1), 4);
    EXPECT_EQ(again->getInt("dress", -1), 2);
    // The list covers only what this open set aside. The .corrupt-1 file from the earlier open is
    // still in the folder but is not counted again.
    EXPECT_TRUE(static_cast<FileStore&>(*again).file().setAside().empty());
    EXPECT_TRUE(contains(dir.entries(), "myDataGlimmerdell.json.prev"));
}

// Overwrites the one character that follows the first occurrence of the needle. With "hair": and
// '7', the stored 3 becomes 7 and the text still parses. If the needle is absent the text comes
// back unchanged, and the damage test then fails because nothing is set aside.
std::string flipInside(const std::string& s, const std::string& needle, char to) {
    std::string out = s;
    auto at = out.find(needle);
    if (at != std::string::npos) out[at + needle.size()] = to;
    return out;
}

// The changed value, changed sequence and other store cases stay well-formed JSON, so parsing
// alone cannot reject them. The "last byte lost" case drops two characters, because the file ends
// in a brace and a newline, and without the newline alone it would still parse.
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedStore,
    ::testing::Values(Damage{"empty", [](const std::string&) { return std::string(); }},
                      Damage{"one byte", [](const std::string& s) { return s.substr(0, 1); }},
                      Damage{"half", [](const std::string& s) { return s.substr(0, s.size() / 2); }},
                      Damage{"last byte lost", [](const std::string& s) { return s.substr(0, s.size() - 2); }},
                      Damage{"value changed", [](const std::string& s) { return flipInside(s, "\"hair\":", '7'); }},
                      Damage{"sequence changed", [](const std::string& s) { return flipInside(s, "\"seq\":", '9'); }},
                      Damage{"zeros", [](const std::string& s) { return std::string(s.size(), '\0'); }},
                      Damage{"other store", [](const std::string& s) {
                                 std::string o = s;
                                 // Both names are 17 characters long, so the file keeps its size
                                 // and shape and only the store name inside it is wrong. If the
                                 // name were not in the file, replace would throw.
                                 o.replace(o.find("myDataGlimmerdell"), 17, "myDataGlimmerdelx");
                                 return o;
                             }}),
    [](const auto& info) {
        std::string n = info.param.what;
        // GoogleTest accepts only letters, digits and underscores in these names, so "one byte"
        // becomes "one_byte". The cast is there because isalnum is undefined for negative char
        // values.
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST(Store, BothCopiesDamagedStartsEmptyButKeepsBothFiles) {
    TempDir dir;
    const std::string path = dir / "myDataGlimmerdell.json";
    {
        auto s = FileStoreFactory(dir.path()).open("myDataGlimmerdell");
        s->setInt("hair", 2);
        s->flush();
        s->setInt("hair", 3);
        s->flush();
    }
    spit(path, "{\"broken");
    spit(path + ".prev", "");
    auto s = FileStoreFactory(dir.path()).open("myDataGlimmerdell");
    // With no good copy left, open still succeeds and gives an empty store; the two files survive
    // only under their .corrupt names.
    EXPECT_TRUE(s->keys().empty());
    EXPECT_EQ(static_cast<FileStore&>(*s).file().setAside().size(), 2u);
    EXPECT_EQ(slurp(path + ".corrupt-1"), "{\"broken");
    EXPECT_TRUE(contains(dir.entries(), "myDataGlimmerdell.json.prev.corrupt-1"));
    // A second damage does not overwrite the first one kept aside.
    s->setInt("hair", 5);
    s->flush();
    spit(path, "garbage");
    spit(path + ".prev", "garbage too");
    // Opened only for its effect on the folder: opening is what examines the copies and sets the
    // bad ones aside.
    FileStoreFactory(dir.path()).open("myDataGlimmerdell");
    EXPECT_EQ(slurp(path + ".corrupt-1"), "{\"broken");
    EXPECT_EQ(slurp(path + ".corrupt-2"), "garbage");
}

TEST(Store, AStaleTempFileFromACrashIsIgnored) {
    TempDir dir;
    {
        auto s = FileStoreFactory(dir.path()).open("myDataGlimmerdell");
        s->setInt("hair", 2);
        s->flush();
    }
    // What a writer leaves if it dies before its temp file replaces the current copy. Open must
    // neither read it nor count it as damage to the store.
    spit(dir / "myDataGlimmerdell.json.tmp", "{\"half a wri");
    auto s = FileStoreFactory(dir.path()).open("myDataGlimmerdell");
    EXPECT_EQ(s->getInt("hair", -1), 2);
    s->setInt("hair", 3);
    EXPECT_TRUE(s->flush());
    EXPECT_FALSE(contains(dir.entries(), "myDataGlimmerdell.json.tmp"));
    EXPECT_EQ(FileStoreFactory(dir.path()).open("myDataGlimmerdell")->getInt("hair", -1), 3);
}

struct FailCase {
    const char* what;
    WriteHooks hooks;
    // The errno value whose system message lastError must return.
    int err;
};

TEST(Store, AFailedWriteReportsFailureAndLeavesTheOldValueOnDisk) {
    std::vector<FailCase> cases;
    // The 200-character pad below makes the file longer than any of these limits, so each write
    // runs out of room, from before the first byte to well inside the file.
    for (size_t space : {size_t{0}, size_t{1}, size_t{40}, size_t{120}}) {
        FailCase c{"disk full", {}, ENOSPC};
        c.hooks.spaceLeft = space;
        cases.push_back(c);
    }
    FailCase torn{"disk full mid piece", {}, ENOSPC};
    // With pieces of 7 bytes and room for 30, four whole pieces fit (28 bytes) and the fifth is
    // cut after 2.
    torn.hooks.pieceSize = 7;
    torn.hooks.spaceLeft = 30;
    cases.push_back(torn);
    FailCase sync{"sync fails", {}, EIO};
    // Here all the bytes are written and only the sync fails, which must still keep the new file
    // from replacing the old one.
    sync.hooks.failSync = true;
    cases.push_back(sync);

    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.hooks.spaceLeft));
        TempDir dir;
        {
            auto s = FileStoreFactory(dir.path()).open(kPlayer);
            s->setBool("tutorialShow", false);
            s->setText("pad", std::string(200, 'p'));
            ASSERT_TRUE(s->flush());
        }
        // The factory takes a pointer to the hooks, which live in the cases vector and so outlast
        // this store.
        auto s = FileStoreFactory(dir.path(), &c.hooks).open(kPlayer);
        s->setBool("tutorialShow", true);
        EXPECT_FALSE(s->flush());
        EXPECT_EQ(s->lastError(), std::strerror(c.err));
        EXPECT_TRUE(s->getBool("tutorialShow", false)) << "the running game keeps its value";
        EXPECT_FALSE(contains(dir.entries(), safeFileName(kPlayer) + ".json.tmp"));
        auto back = FileStoreFactory(dir.path()).open(kPlayer);
        // The default is the opposite of the stored false, so a lost key would fail here instead
        // of passing unnoticed.
        EXPECT_FALSE(back->getBool("tutorialShow", true));
        EXPECT_EQ(back->getText("pad", ""), std::string(200, 'p'));
    }
}

TEST(Store, AWriteAfterAFailedOneSucceedsOnceThereIsRoomAgain) {
    TempDir dir;
    WriteHooks hooks;
    hooks.spaceLeft = 5;
    auto s = FileStoreFactory(dir.path(), &hooks).open(kPlayer);
    s->setInt("nextAchiv", 1);
    EXPECT_FALSE(s->flush());
    // The open store sees this change because it works with the same hooks object, which must
    // therefore outlive it.
    hooks.spaceLeft = SIZE_MAX;
    // Nothing is set again in between, so a failed flush has to leave the change pending for the
    // next one.
    EXPECT_TRUE(s->flush());
    EXPECT_EQ(FileStoreFactory(dir.path()).open(kPlayer)->getInt("nextAchiv", 0), 1);
}

TEST(Store, NumbersWithoutAStoredFormAreRefused) {
    TempDir dir;
    auto s = FileStoreFactory(dir.path()).open(kPlayer);
    s->setNumber("x", 1.5);
    // JSON has no form for NaN or infinity. A refused set leaves the key as it was: x keeps 1.5,
    // and y is never created.
    s->setNumber("x", std::numeric_limits<double>::quiet_NaN());
    s->setNumber("y", std::numeric_limits<double>::infinity());
    EXPECT_EQ(s->getNumber("x", 0), 1.5);
    EXPECT_FALSE(s->has("y"));
}

TEST(Store, UnwritableDataFolderFailsTheFlushWithTheSystemMessage) {
    TempDir dir;
    spit(dir / "file", "x");
    // "file" is a regular file, so no folder can be made beneath it. Opening still gives a usable
    // store, and the error appears only at the flush.
    auto s = FileStoreFactory(dir / "file/data").open(kPlayer);
    s->setInt("a", 1);
    EXPECT_FALSE(s->flush());
    EXPECT_EQ(s->lastError(), std::strerror(ENOTDIR));
}

TEST(Store, DataFolderOverrideIsCreatedAndTrailingSlashesDropped) {
    TempDir dir;
    // Neither "deep" nor "data" exists yet, so the parent folder has to be created as well.
    EXPECT_EQ(dataFolder(dir.path() + "/deep/data//"), dir.path() + "/deep/data");
    EXPECT_TRUE(contains(dir.entries("deep"), "data"));
}

TEST(MemoryStore, BehavesLikeTheFileStoreAndLogsEveryFlush) {
    // The factory plays the part of the disk: it keeps the flushed values after a store is gone,
    // so it must outlive the stores and be used for both opens.
    MemoryStoreFactory f;
    {
        auto s = f.open(kPlayer);
        s->setInt("nextAchiv", 1);
        EXPECT_TRUE(s->flush());
        s->setInt("nextAchiv", 2);  // never flushed
    }
    auto s = f.open(kPlayer);
    EXPECT_EQ(s->getInt("nextAchiv", 0), 1);
    EXPECT_FALSE(s->getBool("nextAchiv", false));
    // Takes effect on the store that is already open, not just on later ones.
    f.setFailWrites(true);
    s->setInt("nextAchiv", 3);
    EXPECT_FALSE(s->flush());
    EXPECT_EQ(std::get<int64_t>(f.written(kPlayer).at("nextAchiv")), 1);
    ASSERT_EQ(f.flushes().size(), 2u);
    EXPECT_TRUE(f.flushes()[0].ok);
    EXPECT_FALSE(f.flushes()[1].ok);
    // A failed flush is logged with the values it tried to write, here 3, while written() still
    // gives the last successful 1.
    EXPECT_EQ(std::get<int64_t>(f.flushes()[1].values.at("nextAchiv")), 3);
    EXPECT_EQ(f.opened(), (std::vector<std::string>{kPlayer, kPlayer}));
    EXPECT_TRUE(f.written("other").empty());
}

}  // namespace
}  // namespace glimmer
