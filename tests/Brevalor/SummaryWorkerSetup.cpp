/*
 * Implements the worker fixture. It writes a transcribed meeting, writes a scripted or random chat
 * model together with its catalog, and starts the Brevalor test program as a child process with
 * the arguments and environment built here. The child's output goes to a file in a temporary
 * folder and is parsed into a WorkerRun after the child exits. runEditingAt adds a pause at a
 * chosen state, so a test can change meeting files while the worker is stopped.
 */
#include "SummaryWorkerSetup.hpp"

#include "Brevalor/SummaryWorker.hpp"
#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/JsonCoding.hpp"

#include "support/ChildProcess.hpp"
#include "support/FileTree.hpp"
#include "support/TestModelCatalog.hpp"
#include "support/TestPrograms.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>

#include <cstdlib>
#include <sstream>

namespace varnelo::test {

std::vector<TranscriptSegment> SummaryWorkerSetup::transcribe(const std::vector<std::string>& texts) {
    std::vector<TranscriptSegment> segments;
    for (std::size_t index = 0; index < texts.size(); ++index) {
        // Segment i spans 0.1 × i to 0.1 × i + 0.05, so index 3 runs from 0.3 to 0.35 s; each
        // segment gets a fresh random id.
        const double start = segmentSpacing * static_cast<double>(index);
        segments.push_back({Uuid::random(), start, start + segmentSpacing / 2, AudioSource::meeting, std::nullopt, texts[index]});
    }
    const AudioChunk chunk = meeting.commit(AudioSource::meeting, 0, 0.0, 160'000);
    meeting.completeWindow({chunk}, segments, 1'000'000);
    // The two turns split the 10 seconds at 5 s, so up to 50 texts start at or before 4.9 s and
    // all fall in speaker 1's turn.
    meeting.save(DiarizationResult(meeting.meeting, Uuid::random(), true,
                                   {SpeakerTurn("1", 0, 5, AudioSource::meeting), SpeakerTurn("2", 5, 10, AudioSource::meeting)}),
                 DiarizationResult::fileName);
    return segments;
}

void SummaryWorkerSetup::useModel(const TinyChatModel::Script& script) {
    // Calling this again replaces both the model file and the catalog, so a test can switch
    // answers between runs on the same meeting.
    TinyChatModel::writeScripted(models / std::string(SummaryWorker::modelFileName), script);
    writeTestModelCatalog(catalogFile, models.path());
}

void SummaryWorkerSetup::useRandomModel(std::uint32_t seed) {
    TinyChatModel::writeRandom(models / std::string(SummaryWorker::modelFileName), seed);
    writeTestModelCatalog(catalogFile, models.path());
}

std::vector<std::string> SummaryWorkerSetup::arguments(bool titleOnly) const {
    std::vector<std::string> words{"--protocol", "1", "--root", meeting.root.path().string(),
                                   "--models", models.path().string(), "--session", meeting.meeting.text()};
    if (titleOnly) words.push_back("--title-only");
    return words;
}

std::map<std::string, std::string> SummaryWorkerSetup::environment() const {
    // The catalog path reaches the worker only through this variable. Sanitizer options are copied
    // from the test's own environment only when they are set there.
    std::map<std::string, std::string> variables{{"VARNELO_MODEL_CATALOG", catalogFile.string()},
                                                 {"OMP_WAIT_POLICY", "passive"}};
    for (const char* inherited : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* value = std::getenv(inherited)) variables[inherited] = value;
    }
    return variables;
}

// The output folder lives only for this call, and the file is read after wait returns. An end by
// signal is recorded as -1.
WorkerRun SummaryWorkerSetup::run(const std::vector<std::string>& workerArguments) const {
    const TempDirectory outputFolder;
    std::vector<std::string> words{testProgram("Brevalor").string()};
    words.insert(words.end(), workerArguments.begin(), workerArguments.end());
    ChildProcess worker(words, environment(), outputFolder / "output");
    const int status = worker.wait();
    return readStatusLines(WIFEXITED(status) ? WEXITSTATUS(status) : -1, fileContent(outputFolder / "output"));
}

WorkerRun SummaryWorkerSetup::runEditingAt(bool titleOnly, std::string_view state,
                                           const std::function<void()>& edit) const {
    const TempDirectory outputFolder;
    std::vector<std::string> words{testProgram("Brevalor").string()};
    const std::vector<std::string> workerArguments = arguments(titleOnly);
    words.insert(words.end(), workerArguments.begin(), workerArguments.end());
    ChildProcess worker(words, environment(), outputFolder / "output");
    // Waits until the output shows state, then stops the worker before edit runs, so the worker
    // cannot move on while the files change. It resumes from that point after SIGCONT.
    waitForOutput(outputFolder / "output", state);
    ::kill(worker.pid(), SIGSTOP);
    edit();
    ::kill(worker.pid(), SIGCONT);
    const int status = worker.wait();
    return readStatusLines(WIFEXITED(status) ? WEXITSTATUS(status) : -1, fileContent(outputFolder / "output"));
}

// A line that is not JSON is reported as a test failure and skipped, and later lines still count.
// Each message overwrites the one before, so failure holds the last.
WorkerRun readStatusLines(int exitStatus, const std::string& output) {
    WorkerRun run{exitStatus, {}, std::nullopt};
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        Json status;
        try {
            status = parseJson(line);
        } catch (const JsonCodingError&) {
            ADD_FAILURE() << "not a status line: " << line;
            continue;
        }
        EXPECT_EQ(status.at("version"), "1") << line;
        run.states.push_back(status.at("state").get<std::string>());
        if (status.contains("message")) run.failure = status.at("message").get<std::string>();
    }
    // getline would also return a last line with no newline, so this check is what catches an
    // unterminated final line.
    EXPECT_TRUE(output.empty() || output.back() == '\n') << output;
    return run;
}

}  // namespace varnelo::test
