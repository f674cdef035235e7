// The program as a person installs it: `cmake --install` of this build into a prefix of the
// test's own, then the installed Tessivo on a virtual display with a private home. It has to
// find its workers in the installation's private folder (the build folder is nowhere near),
// and a worker's answer has to come back to it.

#include "AccessibleApplication.hpp"
#include "DesktopSession.hpp"
#include "DisplayScreenshot.hpp"
#include "TessivoUser.hpp"

#include "MeetingCore/Date.hpp"
#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/MeetingLibrary.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/SpeechResult.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/TranscriptionWindow.hpp"
#include "MeetingCore/WorkScheduler.hpp"
#include "support/ChildProcess.hpp"
#include "support/FileTree.hpp"
#include "support/SampleChunks.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;

const std::string title = "Wochenplanung im Team";
const ChildProcess::Environment plainEnvironment{{"PATH", "/usr/bin:/bin"}};

std::filesystem::path buildFolder() {
    const char* folder = std::getenv("VARNELO_TEST_BINARY_DIR");
    if (folder == nullptr) throw std::runtime_error("VARNELO_TEST_BINARY_DIR is not set");
    return folder;
}

// Every file below `prefix` by its path relative to it.
std::set<std::string> installedFiles(const std::filesystem::path& prefix) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(prefix)) {
        if (!entry.is_directory()) files.insert(entry.path().lexically_relative(prefix).string());
    }
    return files;
}

// The RPATH and RUNPATH entries of an ELF file as readelf shows them ("" for none).
std::string searchPaths(const std::filesystem::path& file) {
    std::istringstream dynamic(runProgram({"readelf", "-d", file.string()}, plainEnvironment));
    std::string paths;
    for (std::string line; std::getline(dynamic, line);) {
        // " 0x…1d (RUNPATH)  Library runpath: [$ORIGIN]"
        if (line.find("(RPATH)") == std::string::npos && line.find("(RUNPATH)") == std::string::npos) continue;
        const auto open = line.find('[');
        paths += line.substr(open + 1, line.rfind(']') - open - 1);
    }
    return paths;
}

// A meeting an earlier run left transcribed with its speakers assigned, still under the title a
// new recording gets: the app hands it to the summary worker for its title as soon as it starts.
void seedTranscribedMeeting(const std::filesystem::path& root) {
    const Uuid meeting = Uuid::random();
    const MeetingSession session(meeting, std::string(MeetingEntry::untitled), "firefox-esr", std::nullopt, true);
    DurableChunkStore(root / "Meetings").createSession(session);
    const AudioChunk chunk(Uuid::random(), meeting, AudioSource::meeting, 0, 0, 10 * AudioChunk::requiredSampleRate,
                           AudioChunk::requiredSampleRate);
    DurableChunkStore(root / "Meetings").commit(chunk, samplesOf(chunk));
    SQLiteJobStore database(root / SQLiteJobStore::fileName);
    database.registerChunk(chunk);
    WorkScheduler::enqueue({chunk}, database, true);
    const auto lease = database.claimNext(Date::now(), 600);
    ASSERT_TRUE(lease.has_value());
    const auto window = fromJsonText<TranscriptionWindow>(lease->item.payloadJSON);
    const SpeechResult result(window.id(), {{Uuid::random(), 0, 2, AudioSource::meeting, std::nullopt, "Wir planen die Woche"}}, {});
    result.validate(window);
    database.finish(*lease, toJsonText(result), Date::now());
    TranscriptStorage::save(DiarizationResult(meeting, Uuid::random(), true, {}),
                            meetingFolder(root, meeting) / DiarizationResult::fileName);
    MeetingEntry entry(session);
    entry.state = MeetingEntry::completed;
    entry.chunkCount = 1;
    entry.duration = chunk.endSeconds();
    MeetingLibrary(root).update([&](LibrarySnapshot& library) { library.meetings.push_back(entry); });
}

TEST(InstalledTessivo, InstallsLikeADesktopProgramFindsItsWorkersAndQuitsOnSigterm) {
    // The home first: its chat model answers the title request with `title`.
    const TessivoUser user(R"({"title":")" + title + R"("})", "Kein Bericht");
    const std::filesystem::path prefix = user.folder() / "prefix";
    runProgram({VARNELO_CMAKE_COMMAND, "--install", buildFolder().string(), "--prefix", prefix.string()}, plainEnvironment);

    // The app on the PATH, everything it starts or reads in its private folder, the menu entry
    // and its icon; nothing of the build besides.
    const std::string helpers = (std::filesystem::path("bin") / VARNELO_HELPER_FOLDER_FROM_PROGRAM).lexically_normal().string();
    EXPECT_EQ(installedFiles(prefix),
              (std::set<std::string>{"bin/Tessivo", helpers + "/Vocatrix", helpers + "/Brevalor",
                                     helpers + "/libnemo_speech_asr_c.so.1", helpers + "/model-manifest.json",
                                     "share/applications/tessivo.desktop",
                                     "share/icons/hicolor/scalable/apps/tessivo.svg"}));
    // No search path into the build folder is left; the speech worker finds its library beside itself.
    for (const auto& [file, expected] : std::vector<std::pair<std::string, std::string>>{
             {"bin/Tessivo", ""}, {helpers + "/Brevalor", ""}, {helpers + "/libnemo_speech_asr_c.so.1", ""},
             {helpers + "/Vocatrix", "$ORIGIN"}}) {
        EXPECT_EQ(searchPaths(prefix / file), expected) << file;
    }
    // Its argument error is the worker's own status line, so the library did load.
    const std::filesystem::path workerOutput = user.folder() / "worker-output.txt";
    ChildProcess worker({(prefix / helpers / "Vocatrix").string()}, plainEnvironment, workerOutput);
    const int workerStatus = worker.wait();
    EXPECT_TRUE(WIFEXITED(workerStatus) && WEXITSTATUS(workerStatus) == 1) << fileContent(workerOutput);
    EXPECT_NE(fileContent(workerOutput).find("Worker-Argument fehlt"), std::string::npos) << fileContent(workerOutput);
    // The desktop's own check of the menu entry.
    EXPECT_NO_THROW(runProgram({"desktop-file-validate", (prefix / "share/applications/tessivo.desktop").string()},
                               plainEnvironment));

    ASSERT_NO_FATAL_FAILURE(seedTranscribedMeeting(user.dataFolder()));
    // The installed catalog vouches for the home's stand-in models as it does for the published ones.
    user.shipManifest(prefix / helpers);
    const DesktopSession desktop;
    ChildProcess app = user.start(desktop.environment(), {{"PULSE_SERVER", "unix:" + (user.folder() / "no-sound-server").string()}},
                                  "installed", prefix / "bin/Tessivo");
    const AccessibleApplication windows(app.pid());
    // The title comes from the installed summary worker, through the app, into the sidebar.
    windows.waitFor({"list item", title, true}, 300s);
    // The model check at the start, done by now, found the installed catalog and every model in it.
    EXPECT_FALSE(windows.find({"label", "Modellkatalog", true}).has_value()) << windows.dump();
    EXPECT_FALSE(windows.find({"label", "Modelle für die lokale KI fehlen", true}).has_value()) << windows.dump();
    std::vector<int> area;
    for (const AccessibleElement& window : windows.windows()) {
        if (window.role() == "frame") area = window.extents();
    }
    saveDisplayScreenshot(desktop.display(), "installed-tessivo", area);

    const int status = app.stop(SIGTERM, 60s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << fileContent(user.log("installed"));
    EXPECT_EQ(MeetingLibrary(user.dataFolder()).snapshot().meetings.at(0).title, title);
}

}  // namespace
}  // namespace varnelo::test
