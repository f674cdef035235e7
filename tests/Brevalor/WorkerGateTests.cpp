/*
 * Runs a summary worker against prepared meetings and checks every refusal and success path. Each
 * Gate gives a setup step, the worker's argument list, the expected state sequence and the
 * expected outcome, which is either a failure message or `finished`. The table test builds a fresh
 * SummaryWorkerSetup for each gate: it transcribes one sentence, picks the model's answer, applies
 * the gate's setup and snapshots the meeting folder. It then runs the worker and compares states,
 * message and exit status. A refused run must also leave the folder tree unchanged. The second
 * test holds the data folder's lock from a helper process and expects a second worker to be
 * refused until that holder is killed.
 */
#include "SummaryWorkerSetup.hpp"

#include "MeetingCore/AudioArchive.hpp"
#include "MeetingCore/Date.hpp"
#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/WorkScheduler.hpp"

#include "support/ChildProcess.hpp"
#include "support/FileTree.hpp"
#include "support/TestPrograms.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace varnelo::test {
namespace {

// Stands for success: the test compares it with `run.failure.value_or(finished)`, so a run that
// reports no failure matches it.
const std::string finished = "<finished>";
// A refusal before the worker reports loading, so its only state is "failed".
const std::vector<std::string> refusedEarly{"failed"};
// A refusal after "loadingSummary", once the checks that come after loading have run.
const std::vector<std::string> refusedAfterLoading{"loadingSummary", "failed"};
const std::vector<std::string> titleWritten{"loadingSummary", "titling", "titleFinished"};
const std::vector<std::string> summaryWritten{"loadingSummary", "summarizing", "summaryFinished"};
// Expected when a speech job of the meeting is pending or failed and the audio is still there.
const std::string speechUnfinished = "Sprachverarbeitung muss zuerst vollständig abgeschlossen sein.";
const std::string speakersUnfinished = "Die Sprecherzuordnung muss zuerst abgeschlossen sein.";
const std::string titleWaits = "Der Meeting-Titel wartet auf die vollständige Transkription und Sprecherzuordnung.";

// The model answer for every gate that does not expect `titleWritten`, so refused runs also have
// one installed.
const std::string validSummary =
    R"({"overview":[{"text":"Budget steht","ids":["s1"],"owner":null,"dueDate":null}],"decisions":[],"tasks":[],"openQuestions":[]})";

// A second window of the meeting, queued and left pending.
void queueAnotherWindow(SummaryWorkerSetup& setup) {
    WorkScheduler::enqueue({setup.meeting.commit(AudioSource::microphone, 0, 0.0, 16'000)}, setup.meeting.database, true);
}

// Leaves a window in the failed state instead of pending: it queues one, claims it as the next
// lease and marks it failed, so the gates can check that failed jobs also block a run.
void failAnotherWindow(SummaryWorkerSetup& setup) {
    queueAnotherWindow(setup);
    const auto lease = setup.meeting.database.claimNext(Date::now(), 600);
    setup.meeting.database.fail(*lease, "Erkennung fehlgeschlagen", Date::now());
}

// Saves a DiarizationResult built with `false` and no entries under the standard file name; the
// table expects `speakersUnfinished` for a meeting in this state.
void leaveSpeakersUnfinished(SummaryWorkerSetup& setup) {
    setup.meeting.save(DiarizationResult(setup.meeting.meeting, Uuid::random(), false, {}), DiarizationResult::fileName);
}

// Writes an empty JSON object under the audio archive's removed-marker name in the meeting folder,
// which the table treats as audio being gone.
void removeAudio(SummaryWorkerSetup& setup) {
    TranscriptStorage::saveJson(Json::object(), setup.meeting.folder() / std::string(AudioArchive::removedMarkerName));
}

// Drops `flag` and the word after it, its value: {"--root", "/r", "--models", "/m"} without
// "--root" gives {"--models", "/m"}. The flag must be present and have a value after it.
std::vector<std::string> without(std::vector<std::string> words, const std::string& flag) {
    const auto found = std::find(words.begin(), words.end(), flag);
    words.erase(found, found + 2);
    return words;
}

// Overwrites the word right after `flag`, keeping its position, so only the value of that one
// argument changes.
std::vector<std::string> replaced(std::vector<std::string> words, const std::string& flag, const std::string& value) {
    *std::next(std::find(words.begin(), words.end(), flag)) = value;
    return words;
}

// One case of the table: what to change in the setup, the arguments to run with, and the states
// and outcome expected.
struct Gate {
    std::string name;
    std::function<void(SummaryWorkerSetup&)> prepare;
    std::function<std::vector<std::string>(const SummaryWorkerSetup&)> arguments;
    std::vector<std::string> states;
    std::string outcome;  // the failure's message, or `finished`
};

// Builds the arguments of a plain title-only run (`true`) or a plain summary run (`false`).
std::function<std::vector<std::string>(const SummaryWorkerSetup&)> mode(bool titleOnly) {
    return [titleOnly](const SummaryWorkerSetup& setup) { return setup.arguments(titleOnly); };
}

// A setup step that leaves the prepared meeting as it is.
const auto nothing = [](SummaryWorkerSetup&) {};

TEST(WorkerGateTest, EachCheckRefusesWithItsMessageBeforeTheModelIsTouched) {
    // The order of some cases checks the order of the worker's checks. A broken protocol wins over
    // a missing root. A missing transcript is reported even when the model file is gone too,
    // before anything is loaded. A missing or altered model is reported only after loading starts.
    const std::vector<Gate> gates{
        {"protocol 2", nothing,
         [](const auto& setup) { return replaced(setup.arguments(false), "--protocol", "2"); }, refusedEarly,
         "Ungültiges Summary-Protokoll."},
        {"session that is no UUID", nothing,
         [](const auto& setup) { return replaced(setup.arguments(true), "--session", "Meeting-1"); }, refusedEarly,
         "Ungültiges Summary-Protokoll."},
        {"protocol checked before anything else", nothing,
         [](const auto& setup) { return replaced(without(setup.arguments(false), "--root"), "--protocol", "2"); },
         refusedEarly, "Ungültiges Summary-Protokoll."},
        {"no models folder", nothing, [](const auto& setup) { return without(setup.arguments(false), "--models"); },
         refusedEarly, "Worker-Argument fehlt: --models"},
        {"root as the last word", nothing,
         [](const auto& setup) {
             // Removes the root flag and puts it back as the very last word with no value after
             // it, which must count as missing.
             auto words = without(setup.arguments(false), "--root");
             words.push_back("--root");
             return words;
         },
         refusedEarly, "Worker-Argument fehlt: --root"},
        {"meeting folder linked outside the data folder",
         [](SummaryWorkerSetup& setup) {
             // Moves the real meeting folder under the models folder and leaves a directory
             // symlink in its place, so the path resolves outside the data folder.
             const auto outside = setup.models / "elsewhere";
             std::filesystem::rename(setup.meeting.folder(), outside);
             std::filesystem::create_directory_symlink(outside, setup.meeting.folder());
         },
         mode(false), refusedEarly, "Ungültiger Meetingpfad."},
        {"a job pending", queueAnotherWindow, mode(false), refusedEarly, speechUnfinished},
        {"a job failed", failAnotherWindow, mode(true), refusedEarly, speechUnfinished},
        {"meeting without a transcript, and no model either",
         [](SummaryWorkerSetup& setup) { std::filesystem::remove(setup.models / "Qwen3-4B-Q4_K_M.gguf"); },
         [](const auto& setup) { return replaced(setup.arguments(false), "--session", Uuid::random().text()); },
         refusedEarly, "Noch kein Transkript zum Zusammenfassen."},
        {"speaker assignment unfinished", leaveSpeakersUnfinished, mode(false), refusedEarly, speakersUnfinished},
        {"model missing",
         [](SummaryWorkerSetup& setup) { std::filesystem::remove(setup.models / "Qwen3-4B-Q4_K_M.gguf"); }, mode(true),
         refusedAfterLoading, "Modell summary fehlt oder ist unvollständig."},
        {"model changed after it was catalogued",
         [](SummaryWorkerSetup& setup) {
             // Opens the existing model file for reading and writing without truncating it, then
             // overwrites its last byte. The size stays the same and only the checksum differs.
             std::fstream model(setup.models / "Qwen3-4B-Q4_K_M.gguf", std::ios::in | std::ios::out | std::ios::binary);
             model.seekp(-1, std::ios::end);
             model.put('\x7f');
         },
         mode(true), refusedAfterLoading, "Die Prüfsumme von summary stimmt nicht. Modell erneut laden."},
        // Removed audio lets a summary pass both speech checks; a title still waits.
        {"failed job, audio removed, summary", [](auto& setup) { failAnotherWindow(setup), removeAudio(setup); },
         mode(false), summaryWritten, finished},
        {"failed job, audio removed, title", [](auto& setup) { failAnotherWindow(setup), removeAudio(setup); },
         mode(true), refusedAfterLoading, titleWaits},
        {"speakers unfinished, audio removed, summary",
         [](auto& setup) { leaveSpeakersUnfinished(setup), removeAudio(setup); }, mode(false), summaryWritten,
         finished},
        {"speakers unfinished, audio removed, title",
         [](auto& setup) { leaveSpeakersUnfinished(setup), removeAudio(setup); }, mode(true), refusedAfterLoading,
         titleWaits},
        {"title-only first", nothing,
         [](const auto& setup) {
             // Puts --title-only in front of the full summary arguments; the expected
             // `titleWritten` shows that the flag's position does not matter.
             auto words = setup.arguments(false);
             words.insert(words.begin(), "--title-only");
             return words;
         },
         titleWritten, finished},
    };
    for (const Gate& gate : gates) {
        // Prefixes every failure message in this iteration with the gate's name.
        SCOPED_TRACE(gate.name);
        // A fresh setup for every gate, so no change made by a gate's setup or its run carries
        // over to the next gate.
        SummaryWorkerSetup setup;
        setup.transcribe({"Das Budget für Q3 steht."});
        // A title JSON only for gates that expect a title to be written; every other gate gets
        // `validSummary`.
        setup.useModel(gate.states == titleWritten ? R"({"title":"Budget für Q3"})" : validSummary);
        gate.prepare(setup);
        // Taken after the setup step, so the setup's own changes are not counted as changes made
        // by the worker.
        const auto before = fileTree(setup.meeting.folder());

        const WorkerRun run = setup.run(gate.arguments(setup));

        EXPECT_EQ(run.states, gate.states);
        EXPECT_EQ(run.failure.value_or(finished), gate.outcome);
        // Exit status 0 only on success and 1 on any refusal.
        EXPECT_EQ(run.exitStatus, gate.outcome == finished ? 0 : 1);
        if (gate.outcome != finished) {
            // A refused run must leave the meeting folder exactly as it was before the run.
            EXPECT_EQ(fileTree(setup.meeting.folder()), before);
        }
    }
}

TEST(WorkerGateTest, SecondWorkerOnTheSameDataFolderIsRefused) {
    SummaryWorkerSetup setup;
    setup.transcribe({"Das Budget für Q3 steht."});
    setup.useModel(R"({"title":"Budget für Q3"})");
    const TempDirectory outputFolder;
    // Starts the helper program on the data folder's root with the "inference" argument, sending
    // its output to a file in `outputFolder`.
    ChildProcess holder({testProgram("lock_holder").string(), setup.meeting.root.path().string(), "inference"}, {},
                        outputFolder / "holder");
    // Waits until the helper writes "holding", so the lock is taken before the worker starts.
    waitForOutput(outputFolder / "holder", "holding");

    const WorkerRun refused = setup.runTitle();
    // Kills the holder and waits up to 5 s for it to end; the following run must then succeed.
    holder.stop(SIGKILL, std::chrono::seconds(5));
    const WorkerRun afterwards = setup.runTitle();

    EXPECT_EQ(refused.states, refusedEarly);
    EXPECT_EQ(refused.failure, "Eine lokale KI-Verarbeitung läuft bereits für diese Bibliothek.");
    EXPECT_EQ(refused.exitStatus, 1);
    // Only the states are checked here; they show that the title was written once the holder was
    // gone.
    EXPECT_EQ(afterwards.states, titleWritten);
}

}  // namespace
}  // namespace varnelo::test
