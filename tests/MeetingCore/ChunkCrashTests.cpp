/*
 * Crash test for DurableChunkStore commits. A child program commits sample chunks from a given
 * sequence onward, and the test kills it with SIGKILL after a random 0 to 50 ms. After each kill,
 * recover() must report exactly the complete prefix of chunks with the intended bytes, no
 * problems, and at most one new partial folder, belonging to the interrupted chunk. The test then
 * recommits the last complete chunk through a journaling file system to show that an identical
 * commit writes nothing. Finally it commits the interrupted chunk itself, so one session grows
 * across all 25 runs.
 */
#include "MeetingCore/DurableChunkStore.hpp"

#include "MeetingCore/WAV.hpp"
#include "support/ChildProcess.hpp"
#include "support/ChunkPrinting.hpp"
#include "support/FaultInjectingFileSystem.hpp"
#include "support/FileTree.hpp"
#include "support/SampleChunks.hpp"
#include "support/StoreWithSession.hpp"
#include "support/TestPrograms.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <thread>

namespace varnelo {
namespace {

using test::sampleChunk;
using test::samplesOf;

// Number of kill runs. Each run adds at least one chunk, because the interrupted chunk is
// committed afterwards.
constexpr int runs = 25;

// The bytes the store's audio.wav must hold for a chunk, as text for direct comparison.
std::string wavOf(const AudioChunk& chunk) {
    const Bytes bytes = WAV::encode(samplesOf(chunk));
    return std::string(textOf(bytes));
}

// Starts a process that commits the session's chunks from `first` on and kills it with
// SIGKILL after `delay` of committing.
void commitUntilKilled(const DurableChunkStore& store, const Uuid& session, std::int64_t first,
                       std::chrono::microseconds delay, const std::filesystem::path& outputFile) {
    // Arguments are the store root, the session id and the first sequence. Output goes to
    // outputFile, where the ready line and any failure text can be read.
    test::ChildProcess committer({test::testProgram("chunk_committer"), store.root(), session.text(), std::to_string(first)},
                                 {}, outputFile);
    // The delay starts at the ready line rather than at process start, so the kill lands while
    // committing.
    test::waitForOutput(outputFile, "ready\n");
    std::this_thread::sleep_for(delay);
    // A child that exited or crashed by itself gives no kill point, so the assert requires death
    // by SIGKILL.
    const int status = committer.stop(SIGKILL, std::chrono::seconds(5));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the committer ended by itself: " << test::fileContent(outputFile);
}

// A set allows order-free comparison and subset checks between runs.
std::set<std::filesystem::path> partialFolders(const RecoveryReport& report) {
    return {report.incompleteDirectories.begin(), report.incompleteDirectories.end()};
}

}  // namespace

TEST(ChunkCrash, CommitsKilledAtRandomMomentsLeaveOnlyCompleteChunksAndPartialFolders) {
    const test::StoreWithSession fixture(Uuid::random());
    const DurableChunkStore& store = fixture.store;
    // The seed is traced so a failing run can be repeated.
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicroseconds(0, 50'000);

    std::int64_t next = 0;
    std::set<std::filesystem::path> partialsBefore;
    int runsCutInsideACommit = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run) + ", committing from chunk " + std::to_string(next));
        commitUntilKilled(store, fixture.sessionID, next, std::chrono::microseconds(delayMicroseconds(random)),
                          fixture.folder / ("committer-" + std::to_string(run) + ".out"));

        // Exactly the chunks 0 … committed-1, each with the bytes the committer meant; never a
        // damaged one.
        const RecoveryReport report = store.recover();
        ASSERT_TRUE(report.problems.empty()) << report.problems.front();
        const auto committed = static_cast<std::int64_t>(report.chunks.size());
        // Chunks below next were committed in earlier runs, so recovery must report at least that
        // many.
        ASSERT_GE(committed, next);
        for (std::int64_t sequence = 0; sequence < committed; ++sequence) {
            const AudioChunk expected = sampleChunk(fixture.sessionID, sequence);
            ASSERT_EQ(report.chunks[static_cast<std::size_t>(sequence)], expected);
            // Only chunks written in this run are compared byte for byte; earlier ones were
            // checked when they were new.
            if (sequence >= next) {
                ASSERT_EQ(test::fileContent(store.chunkDirectory(expected) / "audio.wav"), wavOf(expected));
            }
        }

        // Partial folders stay; the one new partial folder, if any, is the interrupted chunk's.
        const AudioChunk interrupted = sampleChunk(fixture.sessionID, committed);
        const std::set<std::filesystem::path> partials = partialFolders(report);
        // Earlier partial folders must all survive recovery and recommits, and at most one may be
        // new.
        ASSERT_TRUE(std::includes(partials.begin(), partials.end(), partialsBefore.begin(), partialsBefore.end()));
        ASSERT_LE(partials.size(), partialsBefore.size() + 1);
        for (const auto& partial : partials) {
            if (partialsBefore.contains(partial)) continue;
            ++runsCutInsideACommit;
            const std::string name = partial.filename();
            // The new partial's name must start with "." + interrupted id + ".", and the
            // interrupted chunk's final folder must not exist.
            EXPECT_EQ(name.rfind("." + interrupted.id.text() + ".", 0), 0u) << name;
            EXPECT_FALSE(std::filesystem::exists(store.chunkDirectory(interrupted)));
        }

        // The last complete chunk once more: identical, so nothing is written.
        if (committed > 0) {
            const AudioChunk last = sampleChunk(fixture.sessionID, committed - 1);
            // The journaling file system records steps. rootSteps marks where the recommit's steps
            // begin, so only those are checked for writes.
            test::FaultInjectingFileSystem journal;
            const DurableChunkStore journaled(store.root(), journal);
            const std::size_t rootSteps = journal.stepCount();
            EXPECT_EQ(journaled.commit(last, samplesOf(last)), store.chunkDirectory(last));
            EXPECT_EQ(journal.writingSteps(rootSteps), std::vector<std::string>{});
        }
        // The interrupted chunk commits now, beside its partial folder.
        store.commit(interrupted, samplesOf(interrupted));
        next = committed + 1;
        partialsBefore = partials;
    }

    // After all runs: no problems, exactly next chunks, and the same partial folders as after the
    // last run.
    const RecoveryReport final = store.recover();
    EXPECT_TRUE(final.problems.empty());
    EXPECT_EQ(static_cast<std::int64_t>(final.chunks.size()), next);
    EXPECT_EQ(partialFolders(final), partialsBefore);
    // If no kill ever landed inside a commit, only clean boundaries were tested.
    EXPECT_GT(runsCutInsideACommit, 0) << "no kill landed inside a commit; the test proved little";
    RecordProperty("runsCutInsideACommit", runsCutInsideACommit);
    RecordProperty("chunks", static_cast<int>(next));
}

}  // namespace varnelo
