/*
 * Exercises the DurableFiles write, move, folder and read helpers in a temporary directory. Most
 * calls go through a FaultInjectingFileSystem, which records each call in a journal as "operation
 * argument" and can make a chosen step fail with an errno. The helpers at the top read back
 * content, permissions and sorted folder entries, and reduce the journal to operation names so a
 * test can compare the exact sequence of calls. The fault tests count the failing step up from 1
 * until a run ends with no fault injected, which shows that every step has been tried once.
 */
#include "MeetingCore/DurableFiles.hpp"

#include "support/FaultInjectingFileSystem.hpp"
#include "support/ScopedUmask.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace varnelo {
namespace {

using test::FaultInjectingFileSystem;
using test::TempDirectory;

// Streams the file's whole buffer in binary mode, so bytes come back unchanged.
std::string contentOf(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

// Uses a raw open with an explicit mode, so the umask in force applies. The mode matters only when
// the file is created, and O_TRUNC replaces the content of an existing file. A failed ASSERT here
// returns from this helper only, not from the calling test.
void writePlain(const std::filesystem::path& file, const std::string& content, mode_t mode = 0644) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::write(descriptor, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ::close(descriptor);
}

// The 07777 mask keeps the permission and setuid/setgid/sticky bits and drops the file-type bits,
// so a regular file stored as 0100600 compares as 0600.
mode_t permissionsOf(const std::filesystem::path& file) {
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0);
    return status.st_mode & 07777;
}

// Sorted so that comparisons do not depend on directory order. Any leftover temporary file shows
// up as an extra name.
std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> operationsOf(const FaultInjectingFileSystem& files) {
    std::vector<std::string> operations;
    // Keeps the text before the first space, so "sync /tmp/x" becomes "sync". An entry without a
    // space is kept whole, because find returns npos.
    for (const std::string& step : files.journal()) operations.push_back(step.substr(0, step.find(' ')));
    return operations;
}

// Passed to readFile as the error to throw when the size limit is exceeded; the tests compare its
// message.
const MeetingError tooLarge = MeetingError::invalidData("zu groß");

}  // namespace

// The old file is 0644, but the replaced one must be 0600, with no temporary file left next to it.
TEST(DurableFiles, ReplaceWritesAPrivateFileSyncedBeforeAndAfterTheRename) {
    // Keeps the umask out of the way, so a test sees the permissions the code sets itself.
    const test::ScopedUmask umask(0);
    const TempDirectory folder;
    const auto target = folder / "state.json";
    writePlain(target, "old", 0644);

    FaultInjectingFileSystem files;
    DurableFiles::replaceAtomically(target, bytesOf("new content"), files);

    EXPECT_EQ(contentOf(target), "new content");
    EXPECT_EQ(permissionsOf(target), 0600u);
    EXPECT_EQ(entriesOf(folder.path()), std::vector<std::string>{"state.json"});
    // The file is synced before the rename so the rename never exposes unwritten data. The folder
    // is opened and synced afterwards so the new directory entry itself is durable; the last
    // journal entry names the folder path.
    EXPECT_EQ(operationsOf(files),
              (std::vector<std::string>{"open", "setPermissions", "write", "sync", "rename", "open", "sync"}));
    EXPECT_EQ(files.journal().back(), "sync " + folder.path().string());
}

TEST(DurableFiles, ReplaceKeepsOldOrNewContentWhicheverStepFails) {
    // once fails only the given step. fromThenOn fails that step and every later one.
    for (const auto mode : {FaultInjectingFileSystem::Mode::once, FaultInjectingFileSystem::Mode::fromThenOn}) {
        for (std::size_t step = 1;; ++step) {
            const TempDirectory folder;
            const auto target = folder / "state.json";
            writePlain(target, "old content");
            // The step number is 1-based. EIO is the errno that std::errc::io_error matches below.
            FaultInjectingFileSystem files(step, EIO, mode);
            bool failed = false;
            try {
                DurableFiles::replaceAtomically(target, bytesOf("new content, longer"), files);
            } catch (const std::system_error& error) {
                failed = true;
                EXPECT_EQ(error.code(), std::errc::io_error);
                // The user never heard of the temporary file: the message names the target or
                // its folder.
                const std::string text = error.what();
                // The error text must not mention the temporary file and must contain the folder
                // path.
                EXPECT_EQ(text.find(".tmp"), std::string::npos) << "step " << step << ": " << text;
                EXPECT_NE(text.find(folder.path().string()), std::string::npos) << "step " << step << ": " << text;
            }
            // Once step lies past the last operation, nothing fails. For the seven operations
            // recorded in the first test, steps 1 to 7 fail and step 8 runs clean.
            if (!files.faultInjected()) {
                EXPECT_FALSE(failed);
                EXPECT_GT(step, 5u) << "every step was tried";
                break;
            }
            EXPECT_TRUE(failed) << "step " << step;
            const std::string content = contentOf(target);
            // A fault before the rename must leave the old content. A fault after it, at the
            // folder sync, leaves the new content.
            EXPECT_TRUE(content == "old content" || content == "new content, longer") << "step " << step << ": " << content;
            // In fromThenOn mode the calls after the fault fail too, so this mode is not required
            // to leave the folder free of extra entries.
            if (mode == FaultInjectingFileSystem::Mode::once) {
                EXPECT_EQ(entriesOf(folder.path()), std::vector<std::string>{"state.json"}) << "step " << step;
            }
        }
    }
}

// A failure at any step must leave the folder empty, never holding a partial file. A fault-free
// run has no rename and no folder sync.
TEST(DurableFiles, NewFileIsCompleteOrAbsentWhicheverStepFails) {
    for (std::size_t step = 1;; ++step) {
        const TempDirectory folder;
        FaultInjectingFileSystem files(step);
        try {
            DurableFiles::writeNewFile(folder / "audio.wav", bytesOf("samples"), files);
        } catch (const std::system_error&) {
            EXPECT_TRUE(entriesOf(folder.path()).empty()) << "step " << step << " left an unfinished file";
        }
        if (!files.faultInjected()) {
            EXPECT_EQ(operationsOf(files), (std::vector<std::string>{"open", "setPermissions", "write", "sync"}));
            break;
        }
    }
}

// Both a missing parent and a regular file in place of the parent must throw. Nothing may be
// created in either case, so the folder still holds only "plain".
TEST(DurableFiles, ReplaceNeedsAnExistingFolder) {
    const TempDirectory folder;
    writePlain(folder / "plain", "a file where a folder is expected");
    for (const auto& target : {folder / "missing" / "x.json", folder / "plain" / "x.json"}) {
        EXPECT_THROW(DurableFiles::replaceAtomically(target, bytesOf("x")), std::system_error) << target;
    }
    EXPECT_EQ(entriesOf(folder.path()), std::vector<std::string>{"plain"});
}

// writeNewFile creates files as 0600 and refuses an existing name with file_exists. moveIntoPlace
// refuses an existing destination even when it is a file and the source is a folder.
TEST(DurableFiles, NewFilesAndMovesNeverReplaceWhatExists) {
    const test::ScopedUmask umask(0);
    const TempDirectory folder;
    DurableFiles::writeNewFile(folder / "a", bytesOf("first"));
    EXPECT_EQ(permissionsOf(folder / "a"), 0600u);
    try {
        DurableFiles::writeNewFile(folder / "a", bytesOf("second"));
        FAIL() << "an existing file was overwritten";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::file_exists);
    }
    EXPECT_EQ(contentOf(folder / "a"), "first");

    DurableFiles::makePrivateFolder(folder / "partial");
    EXPECT_EQ(permissionsOf(folder / "partial"), 0700u);
    DurableFiles::writeNewFile(folder / "partial" / "audio.wav", bytesOf("samples"));
    EXPECT_THROW(DurableFiles::moveIntoPlace(folder / "partial", folder / "a"), std::system_error);
    EXPECT_EQ(contentOf(folder / "a"), "first");

    DurableFiles::makePrivateFolder(folder / "Final");
    FaultInjectingFileSystem files;
    DurableFiles::moveIntoPlace(folder / "partial", folder / "Final" / "chunk", files);
    EXPECT_EQ(contentOf(folder / "Final" / "chunk" / "audio.wav"), "samples");
    // The move is a single no-replace rename, followed by two open-and-sync pairs.
    EXPECT_EQ(operationsOf(files), (std::vector<std::string>{"renameNoReplace", "open", "sync", "open", "sync"}));
}

// Only the missing folders are created, each as 0700; the existing parent keeps 0755. A second
// call on an existing path must not throw, but a regular file as the target or inside the path
// must.
TEST(DurableFiles, MissingParentFoldersAreCreatedPrivateAndExistingOnesKept) {
    const test::ScopedUmask umask(0);
    const TempDirectory folder;
    std::filesystem::create_directory(folder / "shared");
    std::filesystem::permissions(folder / "shared", std::filesystem::perms(0755));
    DurableFiles::makePrivateFolders(folder / "shared" / "a" / "b");
    EXPECT_EQ(permissionsOf(folder / "shared"), 0755u);
    EXPECT_EQ(permissionsOf(folder / "shared" / "a"), 0700u);
    EXPECT_EQ(permissionsOf(folder / "shared" / "a" / "b"), 0700u);
    DurableFiles::makePrivateFolders(folder / "shared" / "a" / "b");

    writePlain(folder / "plain", "x");
    for (const auto& blocked : {folder / "plain", folder / "plain" / "below"}) {
        EXPECT_THROW(DurableFiles::makePrivateFolders(blocked), std::system_error) << blocked;
    }
}

// The file is 64ull << 30 = 68719476736 bytes. The journal shows only open and size, so the limit
// of 1024 rejects the file before any read, and the caller's MeetingError is what gets thrown.
TEST(DurableFiles, SizeIsCheckedBeforeAnythingIsRead) {
    const TempDirectory folder;
    const auto file = folder / "big";
    writePlain(file, "");
    std::filesystem::resize_file(file, 64ull << 30);  // sparse: reading it whole would need 64 GiB

    FaultInjectingFileSystem files;
    try {
        DurableFiles::readFile(file, 1024, tooLarge, files);
        FAIL() << "read a file above the limit";
    } catch (const MeetingError& error) {
        EXPECT_EQ(error.message(), "zu groß");
    }
    EXPECT_EQ(operationsOf(files), (std::vector<std::string>{"open", "size"}));
}

// The limit is inclusive: 4 bytes pass with a limit of 4 and throw with a limit of 3. The
// one-argument readFile returns an empty file as empty bytes.
TEST(DurableFiles, ReadsUpToTheLimitExactly) {
    const TempDirectory folder;
    writePlain(folder / "four", "1234");
    EXPECT_EQ(DurableFiles::readFile(folder / "four", 4, tooLarge), Bytes({'1', '2', '3', '4'}));
    EXPECT_THROW(DurableFiles::readFile(folder / "four", 3, tooLarge), MeetingError);
    writePlain(folder / "empty", "");
    EXPECT_TRUE(DurableFiles::readFile(folder / "empty").empty());
}

TEST(DurableFiles, ReadsFilesWhoseSizeIsNotKnownInAdvance) {
    // Files such as those under /proc report size 0; the read must still get everything.
    const Bytes status = DurableFiles::readFile("/proc/self/status");
    EXPECT_NE(textOf(status).find("Pid:"), std::string_view::npos);
    // A reported size of 0 passes the up-front check, so the limit of 16 must also be enforced
    // while reading.
    EXPECT_THROW(DurableFiles::readFile("/proc/self/status", 16, tooLarge), MeetingError);
}

// A missing file or a missing parent folder yields nullopt. A regular file in place of the parent,
// or a folder as the target, throws.
TEST(DurableFiles, OptionalReadTellsMissingFromUnreadable) {
    const TempDirectory folder;
    writePlain(folder / "plain", "x");
    EXPECT_FALSE(DurableFiles::readOptionalFile(folder / "missing.json", 10, tooLarge).has_value());
    EXPECT_FALSE(DurableFiles::readOptionalFile(folder / "missing" / "x.json", 10, tooLarge).has_value());
    EXPECT_THROW(DurableFiles::readOptionalFile(folder / "plain" / "x.json", 10, tooLarge), std::system_error);
    EXPECT_THROW(DurableFiles::readOptionalFile(folder.path(), 1 << 20, tooLarge), std::system_error);
}

}  // namespace varnelo
