/*
 * Exercises saving files under a documents folder, and PNG encoding, against the real file system
 * in throwaway folders. Most tests point a DiskFiles at a TempDir, call writeNew, then compare the
 * returned path, the folder's entries and the bytes on disk. Faults come in through WriteHooks or
 * from a forked child that kills itself, and RecordingFiles is held to the same naming and tracing
 * as the disk. The trace history is shared between tests, so a test that checks it notes its size
 * first and reads only what came after. The PNG tests read their output back with SDL_image, so
 * encoder and decoder are separate code.
 */
#include "platform/services/Files.h"

#include <csignal>
#include <fstream>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/base/Trace.h"
#include "tools/TempDir.h"

namespace glimmer {
namespace {

using testing_support::TempDir;
using testing_support::slurp;
using testing_support::spit;
using testing_support::bytesOf;

// Collects the paths of the "file" records from index mark on and skips other kinds. Callers take
// history().size() just before acting, so records left by earlier tests in the same process are
// not counted.
std::vector<std::string> fileRecordsSince(size_t mark) {
    std::vector<std::string> out;
    auto& h = Trace::get().history();
    for (size_t i = mark; i < h.size(); ++i)
        if (h[i]["kind"] == "file") out.push_back(h[i]["path"]);
    return out;
}

struct DocsCase {
    const char* what;
    std::string overrideDir;
    std::optional<std::string> userDirs;  // content of user-dirs.dirs, if any
    // When true, XDG_CONFIG_HOME is handed over as ".config", while the file itself still lies in
    // the .config folder under home.
    bool relativeConfigHome;
    std::string expected;  // with "H" standing for the home folder
};

TEST(Files, TheDocumentsFolderComesFromTheOverrideThenXdgUserDirsThenHome) {
    const DocsCase cases[] = {
        {"override", "/srv/pics", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", false, "/srv/pics"},
        {"override in home", "~/Pics", std::nullopt, false, "H/Pics"},
        {"user dirs under home", "", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", false, "H/Dokumente"},
        {"user dirs absolute", "", "XDG_DOCUMENTS_DIR=\"/data/docs/\"\n", false, "/data/docs"},
        {"escaped quote", "", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", false, "H/My \"Docs\""},
        {"commented out", "", "#XDG_DOCUMENTS_DIR=\"$HOME/Old\"\n", false, "H/Documents"},
        {"relative is invalid", "", "XDG_DOCUMENTS_DIR=\"Docs\"\n", false, "H/Documents"},
        {"unterminated", "", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\n", false, "H/Documents"},
        {"home itself", "", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", false, "H"},
        {"last one wins", "", "XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n", false, "H/B"},
        {"no file", "", std::nullopt, false, "H/Documents"},
        {"relative config home ignored", "", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", true, "H/Dokumente"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir home;
        const std::string config = home / ".config";
        makeDirs(config);
        if (c.userDirs) spit(config + "/user-dirs.dirs", *c.userDirs);
        // The environment is passed in as a function, so the test doesn't depend on the real HOME.
        // Every variable other than these two reads as unset.
        auto env = [&](const char* name) -> std::optional<std::string> {
            if (std::string(name) == "HOME") return home.path();
            // A relative value has to be passed over in favour of .config under HOME. Resolved
            // against the working directory, it would miss the file and the case would end at
            // H/Documents instead of H/Dokumente.
            if (std::string(name) == "XDG_CONFIG_HOME") return c.relativeConfigHome ? ".config" : config;
            return std::nullopt;
        };
        std::string expected = c.expected;
        // "H/Pics" becomes the home path plus "/Pics", and a bare "H" becomes the home path with
        // no slash at the end. Absolute expectations such as /srv/pics start with a slash and stay
        // as they are.
        if (expected[0] == 'H') expected = home.path() + expected.substr(1);
        EXPECT_EQ(documentsFolder(c.overrideDir, env), expected);
    }
}

TEST(Files, ANewFileGetsItsExactNameAndMissingFoldersAreCreated) {
    TempDir docs;
    DiskFiles files(docs / "Documents");
    size_t mark = Trace::get().history().size();
    auto r = files.writeNew("Pictures/Glimmerdell", "glimmerdell-1766448000123", ".png", bytesOf("picture"));
    ASSERT_TRUE(r.ok()) << r.error;
    const std::string expected = docs / "Documents/Pictures/Glimmerdell/glimmerdell-1766448000123.png";
    EXPECT_EQ(r.path, expected);
    EXPECT_EQ(slurp(expected), "picture");
    // Listing the whole folder also shows that no temporary file stays behind after a good save.
    EXPECT_EQ(docs.entries("Documents/Pictures/Glimmerdell"), std::vector<std::string>{"glimmerdell-1766448000123.png"});
    EXPECT_EQ(fileRecordsSince(mark), std::vector<std::string>{expected});
}

TEST(Files, ATakenNameGetsTheNextFreeSuffixAndNeverReplacesAFile) {
    TempDir docs;
    makeDirs(docs / "Pictures/Glimmerdell");
    // Only the -2 name is taken beforehand. The first write therefore gets the bare name, the
    // second finds both it and -2 in use and goes to -3, and the third goes to -4.
    spit(docs / "Pictures/Glimmerdell/glimmerdell-5-2.png", "the child's older picture");
    DiskFiles files(docs.path());
    std::vector<std::string> names;
    for (const char* content : {"one", "two", "three"}) {
        auto r = files.writeNew("Pictures/Glimmerdell", "glimmerdell-5", ".png", bytesOf(content));
        ASSERT_TRUE(r.ok()) << r.error;
        names.push_back(r.path.substr(r.path.rfind('/') + 1));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"glimmerdell-5.png", "glimmerdell-5-3.png", "glimmerdell-5-4.png"}));
    EXPECT_EQ(slurp(docs / "Pictures/Glimmerdell/glimmerdell-5.png"), "one");
    EXPECT_EQ(slurp(docs / "Pictures/Glimmerdell/glimmerdell-5-2.png"), "the child's older picture");
    EXPECT_EQ(slurp(docs / "Pictures/Glimmerdell/glimmerdell-5-4.png"), "three");
}

// The refusal has to hold for each part by itself: an absolute or climbing folder, a stem that is
// missing, climbs or has a slash in it, and an extension with a slash. Both implementations get
// the same table so that they can't drift apart.
TEST(Files, NamesThatLeaveTheDocumentsFolderAreRefused) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/etc", "passwd", ""},     {"../outside", "x", ".png"}, {"Pictures/../..", "x", ".png"},
        {"Pictures", "../x", ".png"}, {"Pictures", "", ""},        {"Pictures", "..", ""},
        {"Pictures", "x", "/y"},    {"Pictures", "a/b", ".png"},
    };
    TempDir root;
    DiskFiles disk(root / "docs");
    RecordingFiles rec;
    for (auto& [folder, stem, ext] : cases) {
        SCOPED_TRACE(std::string(folder) + " " + stem + ext);
        EXPECT_FALSE(disk.writeNew(folder, stem, ext, bytesOf("x")).ok());
        EXPECT_FALSE(rec.writeNew(folder, stem, ext, bytesOf("x")).ok());
    }
    // The docs folder under root was never made, so an empty root shows two things: nothing was
    // written outside it, and the refusal comes before any folder is created.
    EXPECT_TRUE(root.entries().empty());
    EXPECT_TRUE(rec.files().empty());
}

TEST(Files, AFailedWriteGivesThePlatformsMessageAndLeavesNoFile) {
    struct Case {
        const char* what;
        WriteHooks hooks;
        bool blockFolder;
        int err;
    };
    std::vector<Case> cases;
    cases.push_back({"disk full at once", {}, false, ENOSPC});
    cases.back().hooks.spaceLeft = 0;
    cases.push_back({"disk full half way", {}, false, ENOSPC});
    // The write below is 1000 bytes long, so space runs out after half of it and a partly written
    // file has to be cleaned up.
    cases.back().hooks.spaceLeft = 500;
    cases.push_back({"sync fails", {}, false, EIO});
    cases.back().hooks.failSync = true;
    // Pictures exists as a plain file here, so Pictures/Glimmerdell can't be created beneath it
    // and the platform reports ENOTDIR.
    cases.push_back({"a file where the folder goes", {}, true, ENOTDIR});
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir docs;
        if (c.blockFolder) spit(docs / "Pictures", "not a folder");
        // The hooks are passed by address and belong to the case, which outlives this DiskFiles.
        DiskFiles files(docs.path(), &c.hooks);
        size_t mark = Trace::get().history().size();
        auto r = files.writeNew("Pictures/Glimmerdell", "glimmerdell-1", ".png", std::vector<uint8_t>(1000, 7));
        // The comparison is exact, so the error must be the platform's text alone, with no prefix
        // or path added.
        EXPECT_EQ(r.error, std::strerror(c.err));
        EXPECT_TRUE(fileRecordsSince(mark).empty());
        // In the blocked case there is no such folder to list.
        if (!c.blockFolder) {
            EXPECT_TRUE(docs.entries("Pictures/Glimmerdell").empty());
        }
    }
}

TEST(Files, AWriterKilledBeforeTheNameIsGivenLeavesNoFileUnderThatName) {
    for (WriteStep step : {WriteStep::WriteTemp, WriteStep::SyncTemp, WriteStep::Replace}) {
        SCOPED_TRACE(writeStepName(step));
        TempDir docs;
        // The save runs in a child process because SIGKILL can't be caught: no destructor or
        // cleanup code gets to run, just as in a real crash.
        pid_t pid = fork();
        if (pid == 0) {
            WriteHooks hooks;
            hooks.pieceSize = 100;
            hooks.beforeStep = [&](WriteStep s) {
                // The child dies the first time the chosen step comes up, before that step is
                // carried out.
                if (s == step) raise(SIGKILL);
            };
            DiskFiles(docs.path(), &hooks).writeNew("Pictures", "glimmerdell-1", ".png", std::vector<uint8_t>(1000, 1));
            // Reached only if the step never came up; the parent then sees a normal exit and
            // WIFSIGNALED fails. _exit also keeps the child from going on to run the remaining
            // tests.
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        // Temporary names begin with a dot and finished ones don't, so the first character tells
        // whether a reader could take a leftover for a whole picture.
        for (auto& name : docs.entries("Pictures")) EXPECT_EQ(name[0], '.') << name << " looks finished";
        // The next start clears what the killed save left, and the next save still gets the name.
        DiskFiles next(docs.path());
        next.removeStaleTemps("Pictures");
        EXPECT_TRUE(docs.entries("Pictures").empty());
        auto r = next.writeNew("Pictures", "glimmerdell-1", ".png", bytesOf("ok"));
        EXPECT_EQ(r.path, docs / "Pictures/glimmerdell-1.png");
        EXPECT_EQ(docs.entries("Pictures"), std::vector<std::string>{"glimmerdell-1.png"});
    }
}

TEST(Files, OnlyOurOwnTempFilesWhoseWriterIsGoneAreRemovedAtStart) {
    TempDir docs;
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    // Reaping the child matters: until then its pid stays taken by a zombie. Afterwards the number
    // stands for a writer that is gone.
    waitpid(gone, nullptr, 0);
    const std::string g = std::to_string(gone);
    // A name is swept only if it has the form dot, stem, ".tmp-", pid, dash, number, and the pid
    // is not that of another running process. Pid 1 is always running, so its file stays. A pid of
    // "x", a missing last number or a missing stem means the file is not ours to delete.
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {".glimmerdell-1.tmp-" + g + "-1", true},
        {".glimmerdell-17.tmp-" + g + "-123", true},
        {".glimmerdell-1.tmp-" + std::to_string(getpid()) + "-4", true},  // an earlier run of ours
        {".glimmerdell-1.tmp-1-1", false},                                // a writer still running
        {".hidden-notes", false},
        {".glimmerdell-1.tmp-x-1", false},
        {".glimmerdell-1.tmp-" + g + "-", false},
        {"glimmerdell-2.png", false},
        {".tmp-" + g + "-1", false},
    };
    ASSERT_EQ(makeDirs(docs / "Pictures/Glimmerdell"), "");
    for (auto& c : cases) spit(docs / ("Pictures/Glimmerdell/" + c.name), "x");
    int expected = 0;
    // Each true adds 1, so the three removable names give an expected count of 3.
    for (auto& c : cases) expected += c.removed;
    EXPECT_EQ(DiskFiles(docs.path()).removeStaleTemps("Pictures/Glimmerdell"), expected);
    auto left = docs.entries("Pictures/Glimmerdell");
    for (auto& c : cases)
        EXPECT_EQ(std::find(left.begin(), left.end(), c.name) == left.end(), c.removed) << c.name;
    // The sweep keeps to the documents folder just as writeNew does: a climbing path removes
    // nothing and counts 0.
    EXPECT_EQ(DiskFiles(docs.path()).removeStaleTemps("../outside"), 0);
}

TEST(RecordingFiles, NamesAndRecordsLikeTheDisk) {
    RecordingFiles files("/home/ana/Documents");
    size_t mark = Trace::get().history().size();
    auto a = files.writeNew("Pictures/Glimmerdell", "glimmerdell-9", ".png", bytesOf("a"));
    auto b = files.writeNew("Pictures/Glimmerdell", "glimmerdell-9", ".png", bytesOf("b"));
    // From here on writes fail with this text. The third save must therefore appear neither in
    // written() nor in the trace, which the last checks confirm by expecting just the first two
    // paths, in order.
    files.failWith("No space left on device");
    auto c = files.writeNew("Pictures/Glimmerdell", "glimmerdell-10", ".png", bytesOf("c"));
    EXPECT_EQ(a.path, "/home/ana/Documents/Pictures/Glimmerdell/glimmerdell-9.png");
    EXPECT_EQ(b.path, "/home/ana/Documents/Pictures/Glimmerdell/glimmerdell-9-2.png");
    EXPECT_EQ(c.error, "No space left on device");
    EXPECT_EQ(files.written(), (std::vector<std::string>{a.path, b.path}));
    EXPECT_EQ(files.files().at(b.path), bytesOf("b"));
    EXPECT_EQ(fileRecordsSince(mark), files.written());
}

// Decodes PNG bytes into RGBA rows.
std::vector<uint8_t> decode(const std::vector<uint8_t>& png, int& w, int& h) {
    // SDL reads straight from the caller's bytes without copying them, so png has to stay alive
    // until the load is done.
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    SDL_Surface* s = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    // On failure w and h are left alone. The caller starts them at 0, so its size checks fail
    // before any pixel is compared.
    if (!s) return {};
    // The loader picks a surface format to suit the file, for example three bytes a pixel without
    // alpha. Converting gives four bytes in R, G, B, A order in either case.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    w = c->w;
    h = c->h;
    std::vector<uint8_t> out;
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(c->pixels) + y * c->pitch;
        // Rows are copied one at a time because the pitch may be wider than w * 4; the result has
        // no padding.
        out.insert(out.end(), row, row + w * 4);
    }
    SDL_FreeSurface(c);
    return out;
}

TEST(Png, PixelsComeBackExactlyWithOrWithoutAlpha) {
    // 3 x 2 with a padded pitch: red, half-transparent green, transparent blue / white, black, grey.
    const int w = 3, h = 2, pitch = 16;
    // Three pixels take 12 of the 16 bytes in a row, which leaves four bytes of 0xEE. An encoder
    // that ignored the pitch would take that padding for the first pixel of the second row.
    std::vector<uint8_t> pixels(pitch * h, 0xEE);
    const uint8_t rows[2][12] = {{255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0},
                                 {255, 255, 255, 255, 0, 0, 0, 255, 90, 90, 90, 200}};
    for (int y = 0; y < h; ++y) std::copy(rows[y], rows[y] + 12, pixels.begin() + y * pitch);

    for (bool opaque : {false, true}) {
        SCOPED_TRACE(opaque ? "opaque" : "with alpha");
        std::vector<uint8_t> png;
        ASSERT_EQ(encodePng(pixels.data(), w, h, pitch, opaque, png), "");
        ASSERT_GE(png.size(), 8u);
        // A PNG signature has the letters PNG in its second to fourth bytes.
        EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
        int dw = 0, dh = 0;
        auto back = decode(png, dw, dh);
        ASSERT_EQ(dw, w);
        ASSERT_EQ(dh, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int ch = 0; ch < 4; ++ch) {
                    uint8_t want = rows[y][x * 4 + ch];
                    // Without alpha each pixel reads back as 255, but its colour must survive: the
                    // transparent blue pixel comes back as 0, 0, 255, 255.
                    if (ch == 3 && opaque) want = 255;
                    EXPECT_EQ(back[(y * w + x) * 4 + ch], want) << x << "," << y << " channel " << ch;
                }
    }
}

TEST(Png, ABadPictureIsRefusedWithAMessage) {
    // The output starts with three stray bytes, so finding it empty afterwards proves that a
    // refused call clears it.
    std::vector<uint8_t> pixels(64, 0), png{1, 2, 3};
    EXPECT_NE(encodePng(nullptr, 2, 2, 8, true, png), "");
    EXPECT_TRUE(png.empty());
    EXPECT_NE(encodePng(pixels.data(), 0, 2, 8, true, png), "");
    EXPECT_NE(encodePng(pixels.data(), 2, -1, 8, true, png), "");
    EXPECT_NE(encodePng(pixels.data(), 4, 2, 8, true, png), "");  // pitch shorter than a row
}

TEST(Png, AStageSizedPictureSavesAsAPngFileOf1280By820) {
    std::vector<uint8_t> pixels(1280 * 820 * 4);
    // Varied bytes keep the picture from being one flat colour: the pattern starts 0, 2, 4, 7, 9,
    // 11 and wraps within a byte.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 / 3);
    std::vector<uint8_t> png;
    ASSERT_EQ(encodePng(pixels.data(), 1280, 820, 1280 * 4, true, png), "");
    TempDir docs;
    auto r = DiskFiles(docs.path()).writeNew("Pictures/Glimmerdell", "glimmerdell-1", ".png", png);
    ASSERT_TRUE(r.ok());
    SDL_Surface* s = IMG_Load(r.path.c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, 1280);
    EXPECT_EQ(s->h, 820);
    SDL_FreeSurface(s);
}

}  // namespace
}  // namespace glimmer
