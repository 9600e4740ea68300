// Where the game keeps its state and its pictures on a Linux desktop, and the one-time move of
// the state from where older releases kept it.
#include <fstream>

#include <gtest/gtest.h>

#include "platform/base/Trace.h"
#include "platform/services/Files.h"
#include "platform/services/Store.h"
#include "tools/TempDir.h"

namespace glimmer {
namespace {

using testing_support::TempDir;
using testing_support::bytesOf;
using testing_support::slurp;
using testing_support::writeFile;

// A home folder with the given environment; unset names are absent.
struct Home {
    TempDir dir;
    std::map<std::string, std::string> vars;
    Home() { vars["HOME"] = dir.path(); }
    EnvLookup env() const {
        return [this](const char* name) -> std::optional<std::string> {
            auto it = vars.find(name);
            if (it == vars.end()) return std::nullopt;
            return it->second;
        };
    }
};

// A German desktop as xdg-user-dirs-update writes it.
constexpr const char* kGermanUserDirs =
    "# This file is written by xdg-user-dirs-update\n"
    "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
    "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
    "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";

TEST(DesktopFolders, PicturesGoToTheLocalisedPicturesFolderAndTheOverrideKeepsItsOwn) {
    Home home;
    writeFile(home.dir / ".config/user-dirs.dirs", kGermanUserDirs);
    EXPECT_EQ(documentsFolder("", home.env()), home.dir / "Dokumente");
    EXPECT_EQ(picturesFolder(home.env()), home.dir / "Bilder");

    DiskFiles files(documentsFolder("", home.env()));
    files.mapPictures(picturesFolder(home.env()));
    auto r = files.writeNew("Pictures/Glimmerdell", "glimmerdell-1766448000123", ".png", bytesOf("scene"));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.path, home.dir / "Bilder/Glimmerdell/glimmerdell-1766448000123.png");
    EXPECT_EQ(slurp(r.path), "scene");
    EXPECT_TRUE(home.dir.entries("Dokumente").empty());
    // Only the pictures folder is mapped, and only as a whole folder name.
    auto other = files.writeNew("Picturesque", "note", ".txt", bytesOf("x"));
    ASSERT_TRUE(other.ok()) << other.error;
    EXPECT_EQ(other.path, home.dir / "Dokumente/Picturesque/note.txt");

    // documentsDir overrides: pictures under it, as on a phone.
    DiskFiles overridden(documentsFolder("~/Kinder", home.env()));
    auto o = overridden.writeNew("Pictures/Glimmerdell", "glimmerdell-5", ".png", bytesOf("scene"));
    ASSERT_TRUE(o.ok()) << o.error;
    EXPECT_EQ(o.path, home.dir / "Kinder/Pictures/Glimmerdell/glimmerdell-5.png");
}

TEST(DesktopFolders, WithoutUserDirsThePicturesFolderIsPicturesInTheHome) {
    Home home;
    EXPECT_EQ(picturesFolder(home.env()), home.dir / "Pictures");
    writeFile(home.dir / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"relative/Bilder\"\n");
    EXPECT_EQ(picturesFolder(home.env()), home.dir / "Pictures");
}

TEST(DesktopFolders, StateLivesUnderTheAppIdOfTheDataHome) {
    Home home;
    EXPECT_EQ(dataFolder("", home.env()), home.dir / ".local/share/glimmerdell");
    home.vars["XDG_DATA_HOME"] = home.dir / "data";
    EXPECT_EQ(dataFolder("", home.env()), home.dir / "data/glimmerdell");
    EXPECT_TRUE(std::filesystem::is_directory(home.dir / "data/glimmerdell"));
    // An override is taken as it is and nothing is moved into it.
    writeFile(home.dir / "data/Quillon Media/Glimmerdell/myDataGlimmerdell.json", "{}");
    EXPECT_EQ(dataFolder(home.dir / "elsewhere/", home.env()), home.dir / "elsewhere");
    EXPECT_TRUE(home.dir.entries("elsewhere").empty());
}

TEST(DesktopFolders, OldStateMovesOnceWholeAndIntact) {
    Home home;
    home.vars["XDG_DATA_HOME"] = home.dir / "share";
    const std::string old = home.dir / "share/Quillon Media/Glimmerdell";
    const std::map<std::string, std::string> files = {
        {"myDataGlimmerdell.json", R"({"hair":5})"},
        {"myDataGlimmerdell.json.prev", R"({"hair":4})"},
        {"myDataWavelarkglimmerdell.json", R"({"tutorialShow":true})"},
        {"notifications.json", R"({"reminders":[]})"},
        {"glimmerdellInstall.json", R"({"clientId":"abc"})"},
    };
    for (auto& [name, bytes] : files) writeFile(old + "/" + name, bytes);

    const std::string now = dataFolder("", home.env());
    EXPECT_EQ(now, home.dir / "share/glimmerdell");
    for (auto& [name, bytes] : files) EXPECT_EQ(slurp(now + "/" + name), bytes) << name;
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_FALSE(std::filesystem::exists(home.dir / "share/Quillon Media"));

    // Once only: a later start finds nothing to move and changes nothing.
    writeFile(now + "/myDataGlimmerdell.json", R"({"hair":6})");
    EXPECT_EQ(dataFolder("", home.env()), now);
    EXPECT_EQ(slurp(now + "/myDataGlimmerdell.json"), R"({"hair":6})");
}

TEST(DesktopFolders, AMoveIntoAnExistingFolderNeverReplacesAFile) {
    TempDir root;
    writeFile(root / "old/myDataGlimmerdell.json", "old progress");
    writeFile(root / "old/notifications.json", "old schedule");
    writeFile(root / "old/sub/keep.txt", "a folder moves whole");
    writeFile(root / "new/myDataGlimmerdell.json", "newer progress");

    auto moved = moveDataFolder(root / "old", root / "new");
    EXPECT_EQ(moved, (std::vector<std::string>{"notifications.json", "sub"}));
    EXPECT_EQ(slurp(root / "new/myDataGlimmerdell.json"), "newer progress");
    EXPECT_EQ(slurp(root / "new/notifications.json"), "old schedule");
    EXPECT_EQ(slurp(root / "new/sub/keep.txt"), "a folder moves whole");
    // The one that could not move stays where it was, so nothing is lost.
    EXPECT_EQ(root.entries("old"), std::vector<std::string>{"myDataGlimmerdell.json"});
    EXPECT_EQ(slurp(root / "old/myDataGlimmerdell.json"), "old progress");

    EXPECT_TRUE(moveDataFolder(root / "absent", root / "new").empty());
}

}  // namespace
}  // namespace glimmer
