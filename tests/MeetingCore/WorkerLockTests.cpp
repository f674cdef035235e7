/*
 * Tests WorkerLock, which holds a lock file named after its purpose in a data folder for as long
 * as the object lives. Each test takes locks in a temporary folder, in this process or in the
 * lock_holder helper program started through Holder, and checks the message a second holder gets,
 * the file's mode and content, errno failures for unusable folders, and that killing the holder
 * frees the lock.
 */
#include "MeetingCore/WorkerLock.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "support/ChildProcess.hpp"
#include "support/Failures.hpp"
#include "support/TempDirectory.hpp"
#include "support/TestPrograms.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <system_error>
#include <string>

namespace varnelo {
namespace {

using test::ChildProcess;
using test::failureOf;
using test::TempDirectory;

struct PurposeCase {
    WorkerLock::Purpose purpose;
    const char* fileName;
    const char* heldMessage;
};

// Each purpose's lock file name and the exact message a refused second holder gets.
const PurposeCase purposes[] = {
    {WorkerLock::Purpose::inference, "inference.lock", "Eine lokale KI-Verarbeitung läuft bereits für diese Bibliothek."},
    {WorkerLock::Purpose::application, "application.lock",
     "Die Meeting-Bibliothek ist bereits in einer anderen App-Ausgabe geöffnet. Bitte diese zuerst beenden."},
};

std::string lockFailure(const std::filesystem::path& root, WorkerLock::Purpose purpose) {
    // Returns the MeetingError message of taking the lock, or "<no failure>" when it was taken;
    // the lock is released again as the lambda ends.
    return failureOf<MeetingError>([&] { const WorkerLock lock(root, purpose); });
}

// A real process holding the lock (and optionally a child it started), killed by the test.
struct Holder {
    TempDirectory outputFolder;
    std::optional<ChildProcess> process;
    pid_t child = 0;

    Holder(const std::filesystem::path& root, WorkerLock::Purpose purpose, std::vector<std::string> childArguments = {}) {
        std::vector<std::string> arguments{test::testProgram("lock_holder"), root, std::string(storedName(purpose))};
        arguments.insert(arguments.end(), childArguments.begin(), childArguments.end());
        process.emplace(arguments, ChildProcess::Environment{}, outputFolder / "output");
        // Blocks until the helper prints "holding ", so the lock is held before the constructor
        // returns; the number after those 8 characters is read as the child's pid.
        const std::string output = test::waitForOutput(outputFolder / "output", "holding ");
        child = std::stoi(output.substr(output.find("holding ") + 8));
    }
};

}  // namespace

TEST(WorkerLock, HoldsAnEmptyPrivateLockFileAndRefusesASecondHolderUntilReleased) {
    for (const PurposeCase& purpose : purposes) {
        const TempDirectory root;
        {
            const WorkerLock lock(root.path(), purpose.purpose);
            struct stat status {};
            ASSERT_EQ(::stat((root / purpose.fileName).c_str(), &status), 0) << purpose.fileName;
            // Only owner read and write: permission and special bits together must be 0600.
            EXPECT_EQ(status.st_mode & 07777, 0600u);
            // A second lock on the same file from the same process is refused too, not granted
            // again.
            EXPECT_EQ(lockFailure(root.path(), purpose.purpose), purpose.heldMessage) << "same process, same file";
        }
        EXPECT_EQ(lockFailure(root.path(), purpose.purpose), "<no failure>") << "released with the object";
        // Locking writes nothing into the file.
        EXPECT_EQ(std::filesystem::file_size(root / purpose.fileName), 0u);
    }
}

TEST(WorkerLock, ExistingLockFileIsKeptAsItIs) {
    const TempDirectory root;
    std::ofstream(root / "inference.lock") << "left by an older version";
    { const WorkerLock lock(root.path(), WorkerLock::Purpose::inference); }
    // The 24 bytes of the old text are still there: an existing file is neither truncated nor
    // replaced.
    EXPECT_EQ(std::filesystem::file_size(root / "inference.lock"), 24u);
}

TEST(WorkerLock, ApplicationAndInferenceLocksAreHeldIndependently) {
    const TempDirectory root;
    const WorkerLock application(root.path(), WorkerLock::Purpose::application);
    const WorkerLock inference(root.path(), WorkerLock::Purpose::inference);
    EXPECT_EQ(lockFailure(root.path(), WorkerLock::Purpose::application), purposes[1].heldMessage);
    EXPECT_EQ(lockFailure(root.path(), WorkerLock::Purpose::inference), purposes[0].heldMessage);
}

TEST(WorkerLock, UnusableFolderGivesTheWorkersTheLockFileMessageAndTheAppTheFolderAndItsReason) {
    const TempDirectory folder;
    std::ofstream(folder / "plain") << "a file where the data folder is expected";
    std::filesystem::create_directories(folder / "withFolders" / "inference.lock");
    std::filesystem::create_directories(folder / "withFolders" / "application.lock");
    struct Case {
        std::filesystem::path root;
        int reason;
    };
    // A missing folder gives ENOENT, a plain file in its place ENOTDIR, and a folder where the
    // lock file should be EISDIR.
    for (const Case& c : {Case{folder / "missing", ENOENT}, Case{folder / "plain", ENOTDIR},
                          Case{folder / "withFolders", EISDIR}}) {
        SCOPED_TRACE(c.root);
        // The inference lock reports one fixed message whatever the cause.
        EXPECT_EQ(lockFailure(c.root, WorkerLock::Purpose::inference), "KI-Sperrdatei nicht verfügbar.");
        try {
            const WorkerLock lock(c.root, WorkerLock::Purpose::application);
            ADD_FAILURE() << "locked";
        } catch (const std::system_error& failure) {
            EXPECT_EQ(failure.code(), std::error_code(c.reason, std::generic_category()));
            EXPECT_TRUE(std::string(failure.what()).starts_with("Der Datenordner ist nicht beschreibbar")) << failure.what();
        }
    }
}

TEST(WorkerLock, AnotherProcessIsRefusedUntilTheHolderIsKilled) {
    for (const PurposeCase& purpose : purposes) {
        const TempDirectory root;
        Holder holder(root.path(), purpose.purpose);
        EXPECT_EQ(lockFailure(root.path(), purpose.purpose), purpose.heldMessage);

        const TempDirectory secondOutput;
        ChildProcess second({test::testProgram("lock_holder"), root.path(), std::string(storedName(purpose.purpose))},
                            {}, secondOutput / "output");
        const int status = second.wait();
        // The helper exits with 2 and prints the held message on one line when it cannot lock.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "a second process took the lock";
        EXPECT_EQ(test::waitForOutput(secondOutput / "output", "\n"), std::string(purpose.heldMessage) + "\n");

        // After SIGKILL the holder cleans up nothing; the file stays, yet the next attempt
        // succeeds.
        holder.process->stop(SIGKILL, std::chrono::seconds(5));
        ASSERT_TRUE(std::filesystem::exists(root / purpose.fileName)) << "the lock file stays on disk";
        EXPECT_EQ(lockFailure(root.path(), purpose.purpose), "<no failure>") << purpose.fileName;
    }
}

TEST(WorkerLock, ChildStartedWhileTheLockIsHeldDoesNotKeepIt) {
    const TempDirectory root;
    Holder holder(root.path(), WorkerLock::Purpose::application, {"/bin/sleep", "600"});
    ASSERT_GT(holder.child, 0);
    EXPECT_EQ(lockFailure(root.path(), WorkerLock::Purpose::application), purposes[1].heldMessage);

    holder.process->stop(SIGKILL, std::chrono::seconds(5));
    // Signal 0 only checks that the child still exists; had it died with the holder, the test
    // would prove nothing.
    EXPECT_EQ(::kill(holder.child, 0), 0) << "the child must outlive the holder for this test";
    // The surviving child does not keep the lock, so the lock was not handed on when the child was
    // started.
    EXPECT_EQ(lockFailure(root.path(), WorkerLock::Purpose::application), "<no failure>");
    ::kill(holder.child, SIGKILL);
}

}  // namespace varnelo
