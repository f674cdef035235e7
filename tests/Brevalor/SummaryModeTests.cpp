/*
 * Runs the real summary worker as a child process against a small transcribed meeting and scripted
 * chat answers, then checks its status lines, exit status, summary file and part cache. Answers
 * cite segments as s1, s2 and so on in transcript order. The worker checks every citation and
 * field, caches each accepted answer under keys that change with the instructions, and merges
 * partial summaries until one remains. A failed run must leave any earlier summary file untouched.
 * Each test builds its own setup, so no files are shared between tests.
 */
#include "SummaryWorkerSetup.hpp"

#include "Brevalor/RawSummary.hpp"
#include "MeetingCore/EvidenceSummary.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/SummaryInstructions.hpp"
#include "MeetingCore/TranscriptEdits.hpp"
#include "MeetingCore/TranscriptStorage.hpp"

#include "support/ChildProcess.hpp"
#include "support/FileTree.hpp"
#include "support/ScopedUmask.hpp"
#include "support/TestPrograms.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace varnelo::test {
namespace {

// Entry i is cited as s(i+1) in the answers below, so s1 is the budget sentence and s4 is the open
// start date.
const std::vector<std::string> meetingTexts{
    "Wir planen das Budget für Q3.",
    "Jana schickt das Angebot bis Freitag.",
    "Das Budget steht damit fest.",
    "Offen ist noch der Starttermin.",
};

// Cites out of transcript order, names an owner the cited text does not, and a blank one.
const std::string answer =
    R"({"overview":[{"text":"Budget für Q3 steht","ids":["s3","s1"],"owner":null,"dueDate":null}],)"
    R"("decisions":[{"text":"Budget steht fest","ids":["s3"],"owner":"  ","dueDate":null}],)"
    R"("tasks":[{"text":"Angebot schicken","ids":["s2"],"owner":"Jana","dueDate":"Freitag"},)"
    R"({"text":"Zeitplan klären","ids":["s4"],"owner":"Tom","dueDate":"Montag"}],)"
    R"("openQuestions":[{"text":"Starttermin","ids":["s4"],"owner":null,"dueDate":null}]})";

const std::string emptyAnswer = R"({"overview":[],"decisions":[],"tasks":[],"openQuestions":[]})";

// Inserts the ids text as raw JSON, so tests can cite malformed, out-of-order or repeated ids.
std::string answerCiting(const std::string& ids) {
    return R"({"overview":[{"text":"Budget","ids":[)" + ids + R"(],"owner":null,"dueDate":null}],)"
           R"("decisions":[],"tasks":[],"openQuestions":[]})";
}

const std::vector<std::string> summarised{"loadingSummary", "summarizing", "summaryFinished"};
const std::vector<std::string> failedWhileSummarising{"loadingSummary", "summarizing", "failed"};
const std::string unknownID = "Zusammenfassung nennt eine unbekannte Quellen-ID.";

// Dereferences without a check, so it is called only where the run is expected to have written
// summary.json.
SummaryArtifact storedSummary(const SummaryWorkerSetup& setup) {
    return *TranscriptStorage::readOptional<SummaryArtifact>(setup.meeting.folder() / "summary.json");
}

TEST(SummaryModeTest, WritesTheCheckedSummaryAndReusesAcceptedParts) {
    SummaryWorkerSetup setup;
    const auto segments = setup.transcribe(meetingTexts);
    // The instructions are saved with surrounding spaces, and the artifact below is expected to
    // hold them trimmed.
    SummaryInstructions{"  Kurz und sachlich. ", " Fokus auf das Budget "}.saveAsRequest(setup.meeting.meeting,
                                                                                      setup.meeting.root.path());
    setup.useModel(answer);
    // Under umask 022 a plain create would give 0755 folders and 0644 files, so the 0700 and 0600
    // expected below show that the worker sets these modes itself.
    const ScopedUmask openUmask(022);

    const WorkerRun first = setup.runSummary();

    EXPECT_EQ(first.states, summarised);
    EXPECT_EQ(first.exitStatus, 0);
    const SummaryArtifact artifact = storedSummary(setup);
    EXPECT_EQ(artifact.transcriptFingerprint(), setup.fingerprint());
    EXPECT_EQ(artifact.instructions(), (SummaryInstructions{"Kurz und sachlich.", "Fokus auf das Budget"}));
    const Uuid s1 = segments[0].id, s2 = segments[1].id, s3 = segments[2].id, s4 = segments[3].id;
    // Ids come back in transcript order, so s3, s1 becomes s1, s3 with both texts joined. Tom and
    // Montag are not in the text of s4, and the owner "  " is blank, so all three are gone. Jana
    // and Freitag are found in the text of s2, so they stay.
    const EvidenceSummary expected{
        {{"Budget für Q3 steht", {s1, s3}, "Wir planen das Budget für Q3. Das Budget steht damit fest.", {}, {}}},
        {{"Budget steht fest", {s3}, "Das Budget steht damit fest.", {}, {}}},
        {{"Angebot schicken", {s2}, "Jana schickt das Angebot bis Freitag.", "Jana", "Freitag"},
         {"Zeitplan klären", {s4}, "Offen ist noch der Starttermin.", {}, {}}},
        {{"Starttermin", {s4}, "Offen ist noch der Starttermin.", {}, {}}},
    };
    EXPECT_EQ(artifact.summary(), expected);
    // The accepted answer is cached as the model wrote it.
    const auto parts = entryNames(setup.partCache());
    ASSERT_EQ(parts.size(), 1U);
    EXPECT_EQ(parts[0].size(), 64 + 5U);
    // The cache holds the raw answer, owners the check dropped included, not the checked summary.
    EXPECT_EQ(*TranscriptStorage::readOptional<RawSummary>(setup.partCache() / parts[0]), fromJsonText<RawSummary>(answer));
    EXPECT_EQ(permissionsOf(setup.partCache()), 0700U);
    EXPECT_EQ(permissionsOf(setup.partCache() / parts[0]), 0600U);
    EXPECT_EQ(permissionsOf(setup.meeting.folder() / "summary.json"), 0600U);

    // The same transcript and instructions: the cached answer is checked again and used, the
    // model (now one that would cite an unknown segment) is not asked.
    setup.useModel(answerCiting(R"("s9")"));
    const WorkerRun again = setup.runSummary();
    // No summarizing state is reported because nothing is generated.
    EXPECT_EQ(again.states, (std::vector<std::string>{"loadingSummary", "summaryFinished"}));
    EXPECT_EQ(storedSummary(setup).summary(), expected);

    // A new hint makes new keys: nothing cached applies, and a failed run leaves the summary.
    const std::string before = fileContent(setup.meeting.folder() / "summary.json");
    SummaryInstructions{"Kurz und sachlich.", "Fokus auf Termine"}.saveAsRequest(setup.meeting.meeting,
                                                                                setup.meeting.root.path());
    // The model now asked cites s9, so the run fails with unknownID, and the refused answer adds
    // no cache entry: the count stays at one.
    const WorkerRun newHint = setup.runSummary();
    EXPECT_EQ(newHint.states, failedWhileSummarising);
    EXPECT_EQ(newHint.failure, unknownID);
    EXPECT_EQ(fileContent(setup.meeting.folder() / "summary.json"), before);
    EXPECT_EQ(entryNames(setup.partCache()).size(), 1U);
}

TEST(SummaryModeTest, AnswersAreCheckedAgainstTheTranscript) {
    struct Answer {
        std::string answer;
        std::string outcome;  // the failure's message; empty: accepted
    };
    // Cases taken from the expectations: s0, the capital S1, s5 past the four segments, and s01
    // are unknown. A repeated id and a blank text give the second message. An empty answer is
    // accepted, and so are ids in any order.
    const std::vector<Answer> answers{
        {answerCiting(R"("s0")"), unknownID},
        {answerCiting(R"("S1")"), unknownID},
        {answerCiting(R"("s5")"), unknownID},
        {answerCiting(R"("s01")"), unknownID},
        {answerCiting(R"("s2","s2")"), "Zusammenfassung enthält fehlende oder unbekannte Quellen."},
        {R"({"overview":[{"text":" ","ids":["s1"],"owner":null,"dueDate":null}],"decisions":[],"tasks":[],"openQuestions":[]})",
         "Zusammenfassung enthält fehlende oder unbekannte Quellen."},
        {emptyAnswer, ""},
        {answerCiting(R"("s4","s2","s1")"), ""},
    };
    for (const Answer& checked : answers) {
        SCOPED_TRACE(checked.answer);
        // A fresh setup for each case keeps each run's cache and summary file apart.
        SummaryWorkerSetup setup;
        setup.transcribe(meetingTexts);
        setup.useModel(checked.answer);

        const WorkerRun run = setup.runSummary();

        EXPECT_EQ(run.failure.value_or(""), checked.outcome);
        EXPECT_EQ(run.states, checked.outcome.empty() ? summarised : failedWhileSummarising);
        // Only an accepted answer leaves a cache entry and a summary file.
        EXPECT_EQ(entryNames(setup.partCache()).size(), checked.outcome.empty() ? 1U : 0U);
        EXPECT_EQ(std::filesystem::exists(setup.meeting.folder() / "summary.json"), checked.outcome.empty());
    }
}

// Six segments of 1,000 characters: three fit into one prompt of at most 5,400 tokens, so the
// first level has two groups.
std::vector<std::string> longTexts() {
    std::vector<std::string> texts;
    // "Abschnitt " is 10 characters, plus one digit, a space and 988 filler characters, which
    // makes 1,000.
    for (int index = 0; index < 6; ++index) texts.push_back("Abschnitt " + std::to_string(index) + " " + std::string(988, 'b'));
    return texts;
}

TEST(SummaryModeTest, MergesPartialSummariesUntilOneRemains) {
    SummaryWorkerSetup setup;
    setup.transcribe(longTexts());
    setup.useModel(answerCiting(R"("s1")"));

    const WorkerRun run = setup.runSummary();

    // The two group runs and the one merge run each report summarizing.
    EXPECT_EQ(run.states, (std::vector<std::string>{"loadingSummary", "summarizing", "summarizing", "summarizing",
                                                    "summaryFinished"}));
    EXPECT_EQ(entryNames(setup.partCache()).size(), 3U);  // two groups and their merge
    EXPECT_EQ(storedSummary(setup).summary().overview.size(), 1U);
}

TEST(SummaryModeTest, StopsWhenAMergeRoundCannotShrinkAndKeepsTheAcceptedParts) {
    SummaryWorkerSetup setup;
    setup.transcribe(longTexts());
    // One of these partial summaries fits into a merge prompt, two do not.
    setup.useModel(R"({"overview":[{"text":")" + std::string(1150, 'x') + R"(","ids":["s1"],"owner":null,"dueDate":null},)"
                   R"({"text":")" + std::string(1150, 'y') + R"(","ids":["s2"],"owner":null,"dueDate":null}],)"
                   R"("decisions":[],"tasks":[],"openQuestions":[]})");

    const WorkerRun run = setup.runSummary();

    // Both merge groups hold the same partial summary: the second is taken from the cache.
    EXPECT_EQ(run.states, (std::vector<std::string>{"loadingSummary", "summarizing", "summarizing", "summarizing", "failed"}));
    // The run fails, keeps the three accepted parts in the cache, and writes no summary file.
    EXPECT_EQ(run.failure,
              "Zusammenfassung lässt sich nicht weiter verdichten; geprüfte Teilergebnisse bleiben gespeichert.");
    EXPECT_EQ(entryNames(setup.partCache()).size(), 3U);
    EXPECT_FALSE(std::filesystem::exists(setup.meeting.folder() / "summary.json"));
}

TEST(SummaryModeTest, ASegmentBeyondTheContextWindowEndsTheRun) {
    SummaryWorkerSetup setup;
    // A single segment of 6,000 characters makes the run fail while summarizing with exit status
    // 1, so the model's answer is never used.
    setup.transcribe({std::string(6000, 'c')});
    setup.useModel(emptyAnswer);

    const WorkerRun run = setup.runSummary();

    EXPECT_EQ(run.states, failedWhileSummarising);
    EXPECT_EQ(run.failure, "Text überschreitet das lokale Kontextfenster.");
    EXPECT_EQ(run.exitStatus, 1);
}

TEST(SummaryModeTest, ATranscriptEditDuringTheRunKeepsThePreviousSummary) {
    SummaryWorkerSetup setup;
    const auto segments = setup.transcribe(meetingTexts);
    // An earlier summary file is seeded so the test can show that the failed run leaves it byte
    // for byte.
    TranscriptStorage::saveJson(Json{{"earlier", true}}, setup.meeting.folder() / "summary.json");
    // 600 tokens of an owner that the check drops: the run is still generating when the edit is saved.
    std::vector<std::string> pieces{R"({"overview":[{"text":"Budget","ids":["s1"],"owner":")"};
    for (int word = 0; word < 600; ++word) pieces.push_back("w" + std::to_string(word) + " ");
    pieces.push_back(R"(","dueDate":null}],"decisions":[],"tasks":[],"openQuestions":[]})");
    setup.useModel(TinyChatModel::Script{pieces});
    // The worker is stopped once it reports summarizing. The first segment's text is then changed
    // and the worker resumes. The long scripted answer keeps it generating across the edit.
    const WorkerRun run = setup.runEditingAt(false, "summarizing", [&] {
        TranscriptEdits edits;
        edits.correctedText[segments[0].id.text()] = "Wir planen das Budget für Q4.";
        setup.meeting.save(edits, TranscriptEdits::fileName);
    });

    EXPECT_EQ(run.states, failedWhileSummarising);
    EXPECT_EQ(run.failure, "Transkript wurde während der Zusammenfassung geändert. Bitte erneut starten.");
    EXPECT_EQ(fileContent(setup.meeting.folder() / "summary.json"), R"({"earlier":true})");
    EXPECT_EQ(entryNames(setup.partCache()).size(), 1U);  // the accepted group stays
}


// A plain file where the part cache folder belongs, or a folder where the summary file goes:
// the run reports the file system's failure instead of a summary.
TEST(SummaryModeTest, AFileSystemFailureEndsTheRunWithFailed) {
    // Each obstacle comes with its expected states: a file at the cache path fails right after
    // loading, and a folder at the summary path fails only after summarizing.
    struct Obstacle {
        std::string name;
        std::vector<std::string> states;
        std::function<void(const SummaryWorkerSetup&)> place;
    };
    const std::vector<Obstacle> obstacles{
        {"part cache is a file", {"loadingSummary", "failed"},
         [](const SummaryWorkerSetup& setup) { std::ofstream(setup.partCache()) << "no folder"; }},
        {"summary file is a folder", {"loadingSummary", "summarizing", "failed"},
         [](const SummaryWorkerSetup& setup) { std::filesystem::create_directory(setup.meeting.folder() / "summary.json"); }},
    };
    for (const Obstacle& obstacle : obstacles) {
        SCOPED_TRACE(obstacle.name);
        SummaryWorkerSetup setup;
        setup.transcribe(meetingTexts);
        setup.useModel(emptyAnswer);
        // The obstacle is placed after transcribing and choosing the model, so it is the only
        // difference from a working run.
        obstacle.place(setup);

        const WorkerRun run = setup.runSummary();

        EXPECT_EQ(run.states, obstacle.states);
        EXPECT_FALSE(run.failure.value_or("").empty());
        EXPECT_EQ(run.exitStatus, 1);
        // The check uses is_regular_file rather than exists, because in the second case a folder
        // sits at that path.
        EXPECT_FALSE(std::filesystem::is_regular_file(setup.meeting.folder() / "summary.json"));
    }
}

}  // namespace
}  // namespace varnelo::test
