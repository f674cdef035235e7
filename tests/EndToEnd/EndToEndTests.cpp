// The whole product in one run, as a user lives it: the real Tessivo program on a virtual
// display, a private sound server with a conferencing application and a microphone, the real
// speech and summary workers on small stand-in models. The test sees and presses only what the
// program's windows offer screen readers; the data folder is read through the core afterwards.

#include "AccessibleApplication.hpp"
#include "ApplicationSoundFeed.hpp"
#include "DesktopSession.hpp"
#include "DisplayScreenshot.hpp"
#include "TessivoUser.hpp"
#include "ThreeVoiceConversation.hpp"
#include "WindowPlacement.hpp"

#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/MeetingLibrary.hpp"
#include "MeetingCore/SQLiteConnection.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/TranscriptionWindow.hpp"
#include "support/FileTree.hpp"
#include "support/SoundServer.hpp"
#include "support/SpeechWorkerFolder.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <sys/wait.h>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;

const std::string title = "Reisebudget und Büro im nächsten Quartal";
const std::string titleAnswer = R"({"title":")" + title + R"("})";
const std::vector<std::string> summaryPoints{"Das Budget für das nächste Quartal wird geplant.",
                                             "Die Kosten des neuen Büros werden gesenkt.",
                                             "Zahlen bis Freitag schicken", "Einstellung von zwei Ingenieuren"};
const std::string summaryAnswer =
    R"({"overview":[{"text":")" + summaryPoints[0] + R"(","ids":["s1"],"owner":null,"dueDate":null}],)"
    R"("decisions":[{"text":")" + summaryPoints[1] + R"(","ids":["s2","s3"],"owner":null,"dueDate":null}],)"
    R"("tasks":[{"text":")" + summaryPoints[2] + R"(","ids":["s3"],"owner":null,"dueDate":null}],)"
    R"("openQuestions":[{"text":")" + summaryPoints[3] + R"(","ids":["s4"],"owner":null,"dueDate":null}]})";

// What the sources offer: the fake conferencing application and the virtual microphone.
const std::string applicationName = "Meeting Client";
const std::string microphoneName = "Remapped Monitor of Null Output";

// Generous limits for a loaded machine running sanitizer builds; the waits end as soon as the
// windows show what is waited for.
constexpr auto soundLimit = 150s;
constexpr auto processingLimit = 600s;

// One run of the program with the accessibility tree it shows.
struct RunningTessivo {
    ChildProcess process;
    AccessibleApplication windows;
};

// Everything one scenario needs: desktop, sound server, the conversation, the user's home.
class EndToEnd : public ::testing::Test {
protected:
    EndToEnd() : conversation_(temp_.path()), user_(titleAnswer, summaryAnswer) {}

    RunningTessivo start(const std::string& name) {
        ChildProcess process = user_.start(desktop_.environment(), sound_.clientEnvironment(), name);
        AccessibleApplication windows(process.pid());
        // The whole screen for the main window, so that every step shows in one screenshot.
        const AccessibleElement frame = windows.waitFor({"frame", "Tessivo"});
        windows.waitUntil([&] { return fillScreen(desktop_.display(), "Tessivo") > 0; }, "the main window on the display");
        windows.waitUntil([&] { return frame.extents()[2] > 1400; }, "the main window filling the screen");
        return {std::move(process), std::move(windows)};
    }

    // Writes what the program's windows show now, cut to the main window.
    void screenshot(const AccessibleApplication& windows, const std::string& step) {
        std::vector<int> area;
        for (const AccessibleElement& window : windows.windows()) {
            if (window.role() == "frame") area = window.extents();
        }
        saveDisplayScreenshot(desktop_.display(), "end-to-end-" + prefix_ + step, area);
    }

    // Chooses `entry` in the picker that offers it: opens the list and clicks the entry.
    static void choose(const AccessibleApplication& windows, const std::string& entry) {
        const AccessibleElement item = windows.waitFor({"list item", entry, false, false});
        const AccessibleElement picker = item.parent().parent();
        picker.act("ShowMenu");
        windows.waitUntil([&] { return item.extents()[3] > 0 && item.showing(); }, "the open list of " + entry, 10s);
        item.click();
        windows.waitUntil([&] { return picker.name() == entry; }, entry + " chosen", 10s);
    }

    // Records the conversation through the new-meeting screen: sources, consent, start, the
    // conversation played, stop. Returns the meeting's id.
    Uuid record(const AccessibleApplication& windows) {
        const AccessibleElement start = windows.waitFor({"push button", "Aufnahme starten"});
        screenshot(windows, "01-new-meeting");
        choose(windows, applicationName);
        choose(windows, microphoneName);
        const AccessibleElement consent =
            windows.waitFor({"check box", "Alle Beteiligten haben der Aufnahme zugestimmt."});
        consent.act("Toggle");
        windows.waitUntil([&] { return consent.checked() && start.enabled(); }, "consent given", 10s);
        screenshot(windows, "02-sources-and-consent");

        start.press();
        const AccessibleElement stop = windows.waitFor({"push button", "Beenden"});
        screenshot(windows, "03-recording");
        call_.play();
        ChildProcess microphone = sound_.play("roomvoice", "Room Voice", conversation_.microphoneSound(),
                                              SoundServer::microphoneInputSink);
        call_.waitUntilPlayed(soundLimit);
        EXPECT_TRUE(WIFEXITED(microphone.stop(0, soundLimit)));
        screenshot(windows, "04-conversation-recorded");

        stop.press();
        windows.waitForNone({"push button", "Beenden"}, 120s);
        screenshot(windows, "05-stopped");
        const LibrarySnapshot library = MeetingLibrary(user_.dataFolder()).snapshot();
        EXPECT_EQ(library.meetings.size(), 1u);
        return library.meetings.at(0).id;
    }

    // The automatic title arrives in the sidebar with no further step.
    AccessibleElement awaitTitleInSidebar(const AccessibleApplication& windows) {
        const AccessibleElement row = windows.waitFor({"list item", title, true}, processingLimit);
        screenshot(windows, "06-title-in-sidebar");
        return row;
    }

    // The first object on the screen whose text holds `part` (documents, labels, fields).
    static std::optional<AccessibleElement> showingText(const AccessibleApplication& windows, const std::string& part) {
        for (const AccessibleElement& element : windows.findAll({"", "", true})) {
            try {
                if (element.text().find(part) != std::string::npos) return element;
            } catch (const std::runtime_error&) {
                // No text interface.
            }
        }
        return std::nullopt;
    }

    static AccessibleElement waitForText(const AccessibleApplication& windows, const std::string& part,
                                         std::chrono::milliseconds limit) {
        std::optional<AccessibleElement> found;
        windows.waitUntil(
            [&] {
                found = showingText(windows, part);
                return found.has_value();
            },
            "a text with \"" + part + "\"", limit);
        return *found;
    }

    // Opens the meeting's transcript: every recognised stretch with its speaker.
    void readTranscript(const AccessibleApplication& windows, const AccessibleElement& row,
                        const TranscriptDocument& document) {
        row.click();
        windows.waitFor({"page tab", "Transkript"}).press();
        ASSERT_FALSE(document.segments.empty());
        const std::string shown = waitForText(windows, document.segments.front().text, 60s).text();
        screenshot(windows, "07-transcript");
        std::set<std::string> labels;
        for (const TranscriptSegment& segment : document.segments) {
            EXPECT_NE(shown.find(segment.text), std::string::npos) << segment.text;
            if (segment.speakerID) labels.insert(document.speakerLabel(segment));
        }
        EXPECT_EQ(labels.size(), 3u) << testing::PrintToString(labels);
        for (const std::string& label : labels) EXPECT_NE(shown.find(label), std::string::npos) << label;
    }

    // Asks for a summary in the meeting view and opens the evidence of its first point.
    void requestSummary(const AccessibleApplication& windows) {
        windows.waitFor({"page tab", "Zusammenfassung"}).press();
        windows.waitFor({"push button", "Zusammenfassen"}).press();
        const AccessibleElement summary = waitForText(windows, summaryPoints[0], processingLimit);
        screenshot(windows, "08-summary");
        summary.clickText("Quelle");
        windows.waitFor({"dialog", "Quellenstelle"});
        screenshot(windows, "09-evidence");
    }

    // What the data folder holds at the end, checked against what was spoken.
    TranscriptDocument transcript(const Uuid& meeting) {
        SQLiteJobStore jobs(user_.dataFolder() / SQLiteJobStore::fileName);
        return TranscriptStorage::load(meeting, user_.dataFolder(), jobs);
    }

    // What the program shows of the finished meeting and what the data folder holds, checked
    // against what was spoken.
    void finish(const AccessibleApplication& windows, const Uuid& meeting) {
        const AccessibleElement row = awaitTitleInSidebar(windows);
        const TranscriptDocument document = transcript(meeting);
        EXPECT_FALSE(document.diarizationPending());
        readTranscript(windows, row, document);
        requestSummary(windows);
        checkResults(meeting, document);
    }

    void checkResults(const Uuid& meeting, const TranscriptDocument& document) {
        checkWords(document);
        checkSpeakers(document);
        const LibrarySnapshot library = MeetingLibrary(user_.dataFolder()).snapshot();
        ASSERT_EQ(library.meetings.size(), 1u);
        EXPECT_EQ(library.meetings.at(0).title, title);
        checkSummary(meeting, document);
    }

    void checkWords(const TranscriptDocument& document) {
        std::vector<TranscriptSegment> segments = document.segments;
        std::stable_sort(segments.begin(), segments.end(),
                         [](const auto& left, const auto& right) { return left.startSeconds < right.startSeconds; });
        std::vector<std::string> heard;
        for (const TranscriptSegment& segment : segments) {
            for (std::string& word : SpokenMeeting::normalizedWords(segment.text)) heard.push_back(std::move(word));
        }
        const std::vector<std::string> spoken = conversation_.words();
        // The longest common subsequence: the words recognised in the order they were spoken.
        std::vector<std::size_t> previous(heard.size() + 1, 0), current(heard.size() + 1, 0);
        for (const std::string& word : spoken) {
            for (std::size_t index = 0; index < heard.size(); ++index) {
                current[index + 1] = word == heard[index] ? previous[index] + 1 : std::max(previous[index + 1], current[index]);
            }
            std::swap(previous, current);
        }
        const std::size_t inOrder = previous.back();
        EXPECT_GE(inOrder * 10, spoken.size() * 6) << inOrder << " of " << spoken.size() << " words in order; heard: "
                                                   << testing::PrintToString(heard);
    }

    // Two speakers on the meeting track, one on the microphone track. The diarizer starts or
    // updates a speaker only from a second of speech on, so a short stretch may stay without
    // one; it must stay rare.
    void checkSpeakers(const TranscriptDocument& document) {
        std::map<AudioSource, std::set<std::string>> speakers;
        std::size_t words = 0, unassignedWords = 0;
        std::vector<std::string> unassigned;
        for (const TranscriptSegment& segment : document.segments) {
            const std::size_t count = SpokenMeeting::normalizedWords(segment.text).size();
            words += count;
            if (segment.speakerID) {
                speakers[segment.source].insert(*segment.speakerID);
            } else {
                unassignedWords += count;
                unassigned.push_back(segment.text);
            }
        }
        EXPECT_EQ(speakers[AudioSource::meeting].size(), 2u) << testing::PrintToString(speakers[AudioSource::meeting]);
        EXPECT_EQ(speakers[AudioSource::microphone].size(), 1u)
            << testing::PrintToString(speakers[AudioSource::microphone]);
        EXPECT_LE(unassignedWords * 10, words) << "words without a speaker: " << testing::PrintToString(unassigned);
    }

    void checkSummary(const Uuid& meeting, const TranscriptDocument& document) {
        const auto stored = TranscriptStorage::readOptional<SummaryArtifact>(user_.dataFolder() / "Meetings" /
                                                                             meeting.text() / SummaryArtifact::fileName);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->transcriptFingerprint(), SummaryArtifact::fingerprint(document));
        std::string transcript;
        for (const TranscriptSegment& segment : document.segments) transcript += segment.text + " ";
        const EvidenceSummary& summary = stored->summary();
        std::size_t points = 0;
        for (const auto* list : {&summary.overview, &summary.decisions, &summary.tasks, &summary.openQuestions}) {
            for (const EvidenceBullet& point : *list) {
                ++points;
                EXPECT_NE(transcript.find(point.quote), std::string::npos) << point.quote;
            }
        }
        EXPECT_EQ(points, summaryPoints.size());
    }

    // The ids of the chunks the app registered in the job database as it saved them.
    std::set<std::string> registeredChunks() {
        std::set<std::string> ids;
        SQLiteConnection database(user_.dataFolder() / SQLiteJobStore::fileName, 5s);
        database.query("SELECT id FROM chunks", {}, [&](const SQLiteConnection::Row& row) { ids.insert(row.text(0)); });
        return ids;
    }

    // The ids of the chunks that completed transcription jobs covered.
    std::set<std::string> transcribedChunks() {
        std::set<std::string> ids;
        SQLiteConnection database(user_.dataFolder() / SQLiteJobStore::fileName, 5s);
        database.query("SELECT payload FROM jobs WHERE status = 'completed'", {}, [&](const SQLiteConnection::Row& row) {
            for (const AudioChunk& chunk : fromJsonText<TranscriptionWindow>(row.text(0)).chunks) ids.insert(chunk.id.text());
        });
        return ids;
    }

    TempDirectory temp_;
    DesktopSession& desktop_ = DesktopSession::ofThisProcess();
    SoundServer sound_;
    ThreeVoiceConversation conversation_;
    TessivoUser user_;
    ApplicationSoundFeed call_{sound_, "meetingclient", applicationName, conversation_.meetingSound(), temp_.path()};
    std::string prefix_;
};

TEST_F(EndToEnd, AConversationRecordedInTheAppBecomesATranscriptWithSpeakersATitleAndACheckedSummary) {
    RunningTessivo tessivo = start("tessivo");
    const Uuid meeting = record(tessivo.windows);
    finish(tessivo.windows, meeting);
    EXPECT_EQ(exitStatus(tessivo.process.stop(SIGTERM, 60s)), 0) << fileContent(user_.log("tessivo"));
}

// A process as /proc/<pid>/stat describes it: "<pid> (<name>) <state> <parent> …".
struct ProcessStatus {
    std::string name;
    char state = 0;
    pid_t parent = 0;
};

std::optional<ProcessStatus> processStatus(const std::filesystem::path& folder) {
    std::ifstream stat(folder / "stat");
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    // The name may hold spaces and parentheses: it ends at the last ')'.
    const std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 2 > line.size()) return std::nullopt;
    ProcessStatus status{line.substr(open + 1, close - open - 1)};
    std::istringstream(line.substr(close + 2)) >> status.state >> status.parent;
    return status;
}

// The running (not ended) children of `parent` named `name`.
std::vector<pid_t> childrenNamed(pid_t parent, const std::string& name) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const auto status = processStatus(entry.path());
        if (status && status->parent == parent && status->name == name && status->state != 'Z') {
            children.push_back(static_cast<pid_t>(std::stol(entry.path().filename().string())));
        }
    }
    return children;
}

bool stillRunning(pid_t process) {
    const auto status = processStatus("/proc/" + std::to_string(process));
    return status && status->state != 'Z';
}

TEST_F(EndToEnd, QuitWhileTheSpeechWorkerRunsAndTheRestartedAppFinishesTheWorkWithNothingLost) {
    prefix_ = "restart-";
    std::optional<RunningTessivo> first(start("first"));
    const Uuid meeting = record(first->windows);
    const std::set<std::string> committed = registeredChunks();
    ASSERT_GE(committed.size(), 14u);

    const pid_t app = first->process.pid();
    first->windows.waitUntil([&] { return !childrenNamed(app, "Vocatrix").empty(); }, "the speech worker", processingLimit);
    screenshot(first->windows, "05b-speech-worker-running");
    const pid_t worker = childrenNamed(app, "Vocatrix").front();
    EXPECT_EQ(exitStatus(first->process.stop(SIGTERM, 60s)), 0) << fileContent(user_.log("first"));
    first.reset();
    // The worker ends with the app: nothing holds the inference lock when it starts again.
    EXPECT_FALSE(stillRunning(worker));

    RunningTessivo second = start("second");
    finish(second.windows, meeting);
    // Launch recovery found every chunk the first run saved, and all of them were transcribed.
    const RecoveryReport disk = DurableChunkStore(user_.dataFolder() / "Meetings").recover();
    EXPECT_TRUE(disk.incompleteDirectories.empty());
    EXPECT_TRUE(disk.problems.empty());
    std::set<std::string> onDisk;
    for (const AudioChunk& chunk : disk.chunks) onDisk.insert(chunk.id.text());
    EXPECT_TRUE(std::includes(onDisk.begin(), onDisk.end(), committed.begin(), committed.end()));
    EXPECT_EQ(registeredChunks(), onDisk);
    EXPECT_EQ(transcribedChunks(), onDisk);
    EXPECT_EQ(exitStatus(second.process.stop(SIGTERM, 60s)), 0) << fileContent(user_.log("second"));
}

}  // namespace
}  // namespace varnelo::test
