/*
 * Tests moving items into the home trash and back. Each test builds a TrashFixture, whose
 * temporary home has a data folder that does not exist yet, creates folder items under `work`, and
 * calls `moveToTrash` or `restore`. It then checks the files, the info files and the folder
 * permissions on disk. The cases cover a fresh trash with 0700 folders and a percent-encoded Path
 * line, names taken in either trash folder, refusal across file systems with a German message, a
 * missing item, a restore that must not overwrite, and a fault-injection loop in which the item
 * and its info file always move together or not at all.
 */
#include "VarneloApp/desktop/FreedesktopTrash.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "support/FaultInjectingFileSystem.hpp"
#include "support/FileTree.hpp"
#include "support/ScopedEnvironmentVariable.hpp"
#include "support/TempDirectory.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace varnelo {
namespace {

using test::entryNames;
using test::fileContent;
using test::fileTree;
using test::permissionsOf;
using testing::ElementsAre;
using testing::MatchesRegex;

// Creates the parent folders first, so tests can write deep paths into folders that do not exist
// yet. The temporary stream writes the text and closes at the end of the statement.
void writeText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// A user whose data folder does not exist yet, with a few things to throw away.
struct TrashFixture {
    // Members are initialised in declaration order: `temp` exists before `share` is derived from
    // it, and XDG_DATA_HOME is set before any FreedesktopTrash is built in a test body.
    test::TempDirectory temp;
    std::filesystem::path share = temp / "home/.local/share";
    test::ScopedEnvironmentVariable dataHome{"XDG_DATA_HOME", share.string()};
    // The place the tests expect the trash to appear, under the data folder that XDG_DATA_HOME
    // names.
    std::filesystem::path trash = share / "Trash";
    std::filesystem::path work = temp / "work";

    // A folder holding two files, as a meeting folder or an audio staging folder does.
    std::filesystem::path folderItem(const std::string& name) const {
        // One file sits in a subfolder, so comparing file trees also checks that nested folders
        // are moved.
        writeText(work / name / "audio.wav", "RIFF");
        writeText(work / name / "Audio/meeting.wav", "RIFF....");
        return work / name;
    }
};

TEST(FreedesktopTrash, MovesAFolderIntoAFreshHomeTrashWithItsInfoFileAndSaysWhereItLies) {
    TrashFixture fixture;
    // Spaces, an umlaut and an ampersand exercise the Path encoding. The regex below expects space
    // as %20, "ä" as its UTF-8 bytes %C3%A4, and "&" as %26.
    const auto item = fixture.folderItem("Wochenrunde März & Co");
    const auto before = fileTree(item);

    FreedesktopTrash trash;
    const auto location = trash.moveToTrash(item);

    EXPECT_EQ(location, fixture.trash / "files/Wochenrunde März & Co");
    EXPECT_FALSE(std::filesystem::exists(item));
    EXPECT_EQ(fileTree(location), before);
    // All three trash folders must be created with mode 0700, not with the process umask.
    for (const auto& folder : {fixture.trash, fixture.trash / "files", fixture.trash / "info"}) {
        EXPECT_EQ(permissionsOf(folder), 0700u) << folder;
    }
    EXPECT_THAT(entryNames(fixture.trash / "info"), ElementsAre("Wochenrunde März & Co.trashinfo"));
    // DeletionDate is checked only for its YYYY-MM-DDTHH:MM:SS shape, not for its value.
    EXPECT_THAT(fileContent(fixture.trash / "info/Wochenrunde März & Co.trashinfo"),
                MatchesRegex("\\[Trash Info\\]\n"
                             "Path=" + fixture.work.string() + "/Wochenrunde%20M%C3%A4rz%20%26%20Co\n"
                             "DeletionDate=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\n"));
}

TEST(FreedesktopTrash, ANameTakenInEitherFolderGetsTheNextNumber) {
    const struct {
        const char* situation;
        bool infoTaken;
        bool fileTaken;
    } cases[] = {
        {"an item of the same name trashed before", true, true},
        {"an info file left without its item", true, false},
        {"an item left without its info file", false, true},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.situation);
        TrashFixture fixture;
        // The info folder is created in every case, so `infoBefore` can be read even when no info
        // file is written.
        std::filesystem::create_directories(fixture.trash / "info");
        if (example.infoTaken) writeText(fixture.trash / "info/.Audio.trashinfo", "[Trash Info]\n");
        if (example.fileTaken) writeText(fixture.trash / "files/.Audio/old.wav", "old");
        const auto infoBefore = entryNames(fixture.trash / "info");

        // The leading dot makes ".Audio" look like an extension. The expected ".Audio.2" shows
        // that the number is appended after the whole name.
        const auto location = FreedesktopTrash().moveToTrash(fixture.folderItem(".Audio"));

        EXPECT_EQ(location, fixture.trash / "files/.Audio.2");
        EXPECT_TRUE(std::filesystem::exists(location / "audio.wav"));
        EXPECT_TRUE(std::filesystem::exists(fixture.trash / "info/.Audio.2.trashinfo"));
        // What was there stays untouched, and no info file was left for the taken name.
        EXPECT_EQ(std::filesystem::exists(fixture.trash / "files/.Audio/old.wav"), example.fileTaken);
        auto infoAfter = entryNames(fixture.trash / "info");
        // Once the new info file is removed, the list must match the one from before. Any other
        // change, such as an info file written for the taken ".Audio" name, makes them differ.
        std::erase(infoAfter, ".Audio.2.trashinfo");
        EXPECT_EQ(infoAfter, infoBefore);
    }
}

TEST(FreedesktopTrash, AnItemOnAnotherFileSystemIsRefusedInGermanAndStaysWhereItIs) {
    TrashFixture fixture;
    std::filesystem::create_directories(fixture.share);
    // TMPDIR is set before `otherDrive` is made, so the second temporary folder is meant to land
    // under /dev/shm. The st_dev comparison below skips the test when either stat fails or both
    // folders share a device.
    const test::ScopedEnvironmentVariable elsewhere("TMPDIR", "/dev/shm");
    const test::TempDirectory otherDrive;
    struct stat shared {}, other {};
    if (::stat(fixture.share.c_str(), &shared) != 0 || ::stat(otherDrive.path().c_str(), &other) != 0 ||
        shared.st_dev == other.st_dev) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    writeText(otherDrive / "Meeting/audio.wav", "RIFF");

    // FAIL is reached only if `moveToTrash` returns normally. The catch then checks the exact
    // German text, which quotes the full path.
    try {
        FreedesktopTrash().moveToTrash(otherDrive / "Meeting");
        FAIL() << "moved across file systems";
    } catch (const MeetingError& error) {
        EXPECT_EQ(error.message(), "„" + (otherDrive / "Meeting").string() +
                                       "“ liegt auf einem anderen Laufwerk als der Papierkorb und wurde nicht verschoben.");
    }
    // The refused item keeps its content, and neither trash folder gained an entry.
    EXPECT_EQ(fileContent(otherDrive / "Meeting/audio.wav"), "RIFF");
    EXPECT_TRUE(entryNames(fixture.trash / "info").empty());
    EXPECT_TRUE(entryNames(fixture.trash / "files").empty());
}

TEST(FreedesktopTrash, AMissingItemFailsWithoutLeavingAnInfoFile) {
    TrashFixture fixture;
    EXPECT_THROW(FreedesktopTrash().moveToTrash(fixture.work / "gone"), std::system_error);
    EXPECT_FALSE(std::filesystem::exists(fixture.trash / "info/gone.trashinfo"));
}

TEST(FreedesktopTrash, RestoresAnItemAndForgetsItButNeverOverAnotherOne) {
    TrashFixture fixture;
    const auto item = fixture.folderItem("Meeting");
    const auto before = fileTree(item);
    FreedesktopTrash trash;
    const auto location = trash.moveToTrash(item);

    // Something new now occupies the original path. `restore` must throw, leaving the trashed copy
    // and its info file in place.
    writeText(item / "new.txt", "neu");
    EXPECT_THROW(trash.restore(location, item), std::system_error);
    EXPECT_EQ(fileTree(location), before);
    EXPECT_TRUE(std::filesystem::exists(fixture.trash / "info/Meeting.trashinfo"));

    std::filesystem::remove_all(item);
    // With the path free, `restore` moves the item back and removes its info file, so both trash
    // folders end up empty.
    trash.restore(location, item);
    EXPECT_EQ(fileTree(item), before);
    EXPECT_TRUE(entryNames(fixture.trash / "files").empty());
    EXPECT_TRUE(entryNames(fixture.trash / "info").empty());
}

// Walks a failure through every step: the item is either still in its place with no info file
// for it, or in the trash with its info file; a reported success always means the latter.
TEST(FreedesktopTrash, AFailingStepNeverLeavesTheItemInTheTrashWithoutItsInfoFile) {
    // Each round uses a fresh fixture and a file system built with the step number. The loop ends
    // at the first round whose file system reports no injected fault; in that round the move must
    // have succeeded.
    for (std::size_t step = 1;; ++step) {
        SCOPED_TRACE("failing step " + std::to_string(step));
        TrashFixture fixture;
        const auto item = fixture.folderItem("Meeting");
        test::FaultInjectingFileSystem files(step);
        // The trash path and the file system are passed in explicitly here, rather than found
        // through XDG_DATA_HOME.
        FreedesktopTrash trash(fixture.trash, files);

        bool moved = false;
        try {
            trash.moveToTrash(item);
            moved = true;
        } catch (const std::system_error&) {
        }

        const bool inTrash = std::filesystem::exists(fixture.trash / "files/Meeting/audio.wav");
        // Exactly one of the two places holds the item's file, and the info file exists exactly
        // when the trash holds it.
        EXPECT_NE(inTrash, std::filesystem::exists(item / "audio.wav"));
        EXPECT_EQ(std::filesystem::exists(fixture.trash / "info/Meeting.trashinfo"), inTrash);
        if (moved) {
            EXPECT_TRUE(inTrash);
        }
        if (!files.faultInjected()) {
            EXPECT_TRUE(moved);
            break;
        }
    }
}

}  // namespace
}  // namespace varnelo
