#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/MeetingLibrary.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"

#include "support/ChildProcess.hpp"
#include "support/FileTree.hpp"
#include "support/SoundServer.hpp"
#include "support/SourceTree.hpp"
#include "support/TempDirectory.hpp"
#include "support/TestPrograms.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/wait.h>

namespace varnelo {
namespace {

// A user's home of the program's own: data, settings and caches in the temporary folder, no
// display but the offscreen one, no session bus.
test::ChildProcess::Environment userEnvironment(const std::filesystem::path& home, test::ChildProcess::Environment base) {
    for (const char* folder : {"data", "config", "cache", "runtime"}) {
        std::filesystem::create_directories(home / folder);
        std::filesystem::permissions(home / folder, std::filesystem::perms::owner_all);
    }
    base["HOME"] = home.string();
    base["XDG_DATA_HOME"] = (home / "data").string();
    base["XDG_CONFIG_HOME"] = (home / "config").string();
    base["XDG_CACHE_HOME"] = (home / "cache").string();
    base.try_emplace("XDG_RUNTIME_DIR", (home / "runtime").string());
    base["QT_QPA_PLATFORM"] = "offscreen";
    base.try_emplace("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home / "no-session-bus").string());
    base.try_emplace("PATH", "/usr/bin:/bin");
    if (const char* asan = std::getenv("ASAN_OPTIONS")) base["ASAN_OPTIONS"] = asan;
    if (const char* ubsan = std::getenv("UBSAN_OPTIONS")) base["UBSAN_OPTIONS"] = ubsan;
    // Fontconfig keeps its caches until the process ends; a sanitizer build would count them.
    base["LSAN_OPTIONS"] = "suppressions=" + test::sourceTreeFile("tests/Tessivo/leak-suppressions.txt").string();
    return base;
}

bool exitedCleanly(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every signal that asks a program to end (a terminal's Ctrl+C, a closed terminal, a plain
// kill) reaches the same quit coordinator: the program ends with status zero, not by the signal.
class TessivoProgramQuitSignal : public testing::TestWithParam<int> {};

TEST_P(TessivoProgramQuitSignal, StartsWithoutATrayAndQuitsWithStatusZero) {
    test::TempDirectory temp;
    const auto environment = userEnvironment(temp / "home", {{"PULSE_SERVER", "unix:" + (temp / "no-sound-server").string()}});
    test::ChildProcess app({test::testProgram("Tessivo").string()}, environment, temp / "output.txt");
    // The application lock exists once the recorder opened its data folder, and the program
    // handles termination signals from before that on.
    const auto lock = temp / "home/data/Varnelo/application.lock";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(lock) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(std::filesystem::exists(lock));
    EXPECT_TRUE(exitedCleanly(app.stop(GetParam(), std::chrono::seconds(60)))) << test::fileContent(temp / "output.txt");
}

TEST_P(TessivoProgramQuitSignal, WhileRecordingEndsInAFinishedStopWithEveryChunkRegistered) {
    test::SoundServer sound;
    test::TempDirectory temp;
    test::writeToneFile(temp / "tone.raw", 440, 120);
    test::ChildProcess meeting = sound.play("meetingclient", "Meeting Client", temp / "tone.raw");
    const auto output = temp / "output.txt";
    test::ChildProcess app({test::testProgram("tessivo_recording_driver").string(), std::to_string(meeting.pid())},
                           userEnvironment(temp / "home", sound.clientEnvironment()), output);
    // One full chunk of ten seconds committed while the recording runs.
    test::waitForOutput(output, "committed 1", std::chrono::seconds(90));
    ASSERT_TRUE(exitedCleanly(app.stop(GetParam(), std::chrono::seconds(60)))) << test::fileContent(output);

    const std::filesystem::path root = temp / "home/data/Varnelo";
    const RecoveryReport disk = DurableChunkStore(root / "Meetings").recover();
    EXPECT_TRUE(disk.incompleteDirectories.empty());
    EXPECT_TRUE(disk.problems.empty());
    // The first full chunk, and what the stop sealed.
    EXPECT_GE(disk.chunks.size(), 2u);
    EXPECT_EQ(SQLiteJobStore(root / SQLiteJobStore::fileName).registeredChunkCount(),
              static_cast<std::int64_t>(disk.chunks.size()));
    const MeetingLibrary library(root);
    ASSERT_EQ(library.snapshot().meetings.size(), 1u);
    EXPECT_EQ(library.snapshot().meetings.front().state, "completed");
}

std::string signalName(const testing::TestParamInfo<int>& info) {
    switch (info.param) {
        case SIGINT: return "Sigint";
        case SIGHUP: return "Sighup";
        default: return "Sigterm";
    }
}

INSTANTIATE_TEST_SUITE_P(TessivoProgram, TessivoProgramQuitSignal, testing::Values(SIGTERM, SIGINT, SIGHUP), signalName);

}  // namespace
}  // namespace varnelo
