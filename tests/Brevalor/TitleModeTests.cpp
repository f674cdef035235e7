/*
 * Drives the worker in title mode through the shared setup and checks the states it reports and
 * what it writes to automatic-title.json. Each test builds its own meeting and scripted or random
 * model. A refused or interrupted run must leave an earlier title file as it was, or write none.
 * One test spawns the worker by hand so its status pipe has no reader.
 */
#include "SummaryWorkerSetup.hpp"

#include "MeetingCore/MeetingTitleArtifact.hpp"
#include "MeetingCore/TranscriptEdits.hpp"
#include "MeetingCore/TranscriptStorage.hpp"

#include "support/ChildProcess.hpp"
#include "support/FileTree.hpp"
#include "support/TestPrograms.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <string>
#include <vector>

namespace varnelo::test {
namespace {

const std::vector<std::string> titled{"loadingSummary", "titling", "titleFinished"};
const std::vector<std::string> failedWhileTitling{"loadingSummary", "titling", "failed"};
const std::string invalidTitle = "Das Modell hat keinen gültigen kurzen Meeting-Titel geliefert.";

std::filesystem::path titleFile(const SummaryWorkerSetup& setup) {
    return setup.meeting.folder() / "automatic-title.json";
}

TEST(TitleModeTest, WritesTheTrimmedTitleWithTheTranscriptFingerprint) {
    SummaryWorkerSetup setup;
    setup.transcribe({"Wir planen das Budget für Q3.", "Jana schickt das Angebot bis Freitag."});
    // The spaces around the title in the answer are expected to be trimmed in the stored artifact.
    setup.useModel(R"({"title":"  Budgetplanung für das dritte Quartal "})");

    const WorkerRun run = setup.runTitle();

    EXPECT_EQ(run.states, titled);
    EXPECT_EQ(run.exitStatus, 0);
    const auto artifact = TranscriptStorage::readOptional<MeetingTitleArtifact>(titleFile(setup));
    ASSERT_TRUE(artifact.has_value());
    EXPECT_EQ(artifact->title(), "Budgetplanung für das dritte Quartal");
    EXPECT_EQ(artifact->transcriptFingerprint(), setup.fingerprint());
    EXPECT_EQ(permissionsOf(titleFile(setup)), 0600U);
    // Title mode creates no part cache folder.
    EXPECT_FALSE(std::filesystem::exists(setup.partCache()));
}

TEST(TitleModeTest, RefusesATitleThatFailsTheCheckAndKeepsTheEarlierOne) {
    // The refused answers are the placeholder Neues Meeting with or without padding, a blank
    // title, 81 characters, and an embedded newline.
    const std::vector<std::string> answers{
        R"({"title":"Neues Meeting"})",
        R"({"title":" Neues Meeting "})",
        R"({"title":"   "})",
        R"({"title":")" + std::string(81, 'T') + R"("})",
        R"({"title":"Budget\nQ3"})",
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer);
        SummaryWorkerSetup setup;
        setup.transcribe({"Wir planen das Budget für Q3."});
        // An earlier title is saved first and its bytes are captured, so a refused answer must
        // leave the file unchanged.
        TranscriptStorage::save(MeetingTitleArtifact("frühere", "Früherer Titel"), titleFile(setup));
        const std::string earlier = fileContent(titleFile(setup));
        setup.useModel(answer);

        const WorkerRun run = setup.runTitle();

        EXPECT_EQ(run.states, failedWhileTitling);
        EXPECT_EQ(run.failure, invalidTitle);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(fileContent(titleFile(setup)), earlier);
    }
}

TEST(TitleModeTest, RandomWeightsRunTheWholeTransformerAndStopAtTheTokenLimit) {
    SummaryWorkerSetup setup;
    setup.transcribe({"Wir planen das Budget für Q3.", "Jana schickt das Angebot bis Freitag."});
    // With random weights from seed 7, generation runs to the output limit, which fails the run
    // with that message and writes no title.
    setup.useRandomModel(7);

    const WorkerRun run = setup.runTitle();

    EXPECT_EQ(run.states, failedWhileTitling);
    EXPECT_EQ(run.failure, "Zusammenfassung überschreitet das Ausgabelimit. Kürzere Abschnitte nötig.");
    EXPECT_FALSE(std::filesystem::exists(titleFile(setup)));
}

TEST(TitleModeTest, ATitleRunWhoseStatusPipeIsClosedStillFinishes) {
    SummaryWorkerSetup setup;
    setup.transcribe({"Wir planen das Budget für Q3."});
    setup.useModel(R"({"title":"Budget für Q3"})");
    std::array<int, 2> pipeEnds{};
    // O_CLOEXEC keeps these ends out of the child except through the dup2 onto stdout. Closing the
    // read end at once means every status write meets a pipe with no reader.
    ASSERT_EQ(::pipe2(pipeEnds.data(), O_CLOEXEC), 0);
    ::close(pipeEnds[0]);  // the app is gone before the first line

    std::vector<std::string> words{testProgram("Brevalor").string()};
    for (const auto& word : setup.arguments(true)) words.push_back(word);
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> entries;
    for (const auto& [name, value] : setup.environment()) entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    // The worker starts with the default action for SIGPIPE (ending the process), whatever ours is.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    // With SIGPIPE at its default action, finishing depends on the worker handling the broken pipe
    // itself.
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeEnds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);

    // A death from SIGPIPE would show here with its signal number. The test needs a normal exit
    // with status 0 and a written title file.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::exists(titleFile(setup)));
}

TEST(TitleModeTest, ASpeakerRenamedDuringTheRunLeavesNoTitle) {
    SummaryWorkerSetup setup;
    // 32 excerpts of 400 characters: the prompt is halved twice to fit and is still long to evaluate.
    std::vector<std::string> texts;
    // Index digits plus 500 filler characters make each text 501 or 502 characters long. All 40
    // segments start by 3.9 s, inside speaker 1's turn, so the rename touches every segment.
    for (int index = 0; index < 40; ++index) texts.push_back(std::to_string(index) + std::string(500, 'q'));
    setup.transcribe(texts);
    // Trailing spaces make a long answer whose title is still valid once trimmed.
    setup.useModel(R"({"title":"Budget)" + std::string(600, ' ') + R"("})");
    const WorkerRun run = setup.runEditingAt(true, "titling", [&] {
        TranscriptEdits edits;
        edits.speakerNames["1"] = "Jana";
        // The edit names the speaker-assignment generation of the meeting as loaded now, the same
        // one the worker read before it was stopped.
        edits.speakerGeneration = setup.meeting.load().diarization->generation;
        setup.meeting.save(edits, TranscriptEdits::fileName);
    });

    EXPECT_EQ(run.states, failedWhileTitling);
    EXPECT_EQ(run.failure, "Transkript wurde während der Titelerstellung geändert.");
    // The change is detected, so no title file is written.
    EXPECT_FALSE(std::filesystem::exists(titleFile(setup)));
}

}  // namespace
}  // namespace varnelo::test
