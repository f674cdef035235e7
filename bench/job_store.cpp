// The job database under the loads the system puts on it, on a real file with the store's own
// settings (write-ahead log, full synchronous commits):
//
// - claim+finish from a queue of 10,000 jobs, against the baseline of two bare durable SQLite
//   commits (a claim and a finish are two commits; the rest is our overhead), taking turns in
//   batches, printed as the median of the rounds' ratios;
// - one scheduling pass over 1,080 chunks per track (three hours of both tracks) whose windows
//   are all queued already, as every pass late in a recording finds them;
// - a whole three-hour recording as the app runs it: each committed chunk is registered and
//   followed by a pass over all chunks so far. The pass at the three-hour mark is reported as a
//   share of the 10-second chunk interval (target: at most 1 %).
#include "MeetingCore/Date.hpp"
#include "MeetingCore/SQLiteConnection.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/WindowPlanner.hpp"
#include "MeetingCore/WorkScheduler.hpp"

#include "InterleavedRuns.hpp"
#include "RatioReporter.hpp"
#include "support/TempDirectory.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace varnelo;
using Clock = std::chrono::steady_clock;

constexpr int queuedJobs = 10'000;
constexpr int chunksPerTrack = 1'080;  // three hours of 10-second chunks
constexpr double chunkIntervalSeconds = 10.0;

const Uuid meeting = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

std::filesystem::path database(const test::TempDirectory& folder) {
    return folder / SQLiteJobStore::fileName;
}

// The chunks capture commits for one track: 10 seconds each, start times from sample counts.
std::vector<AudioChunk> trackChunks(AudioSource source) {
    std::vector<AudioChunk> chunks;
    for (int index = 0; index < chunksPerTrack; ++index) {
        chunks.emplace_back(Uuid::random(), meeting, source, index, chunkIntervalSeconds * index + 0.012, 160'000,
                            16'000);
    }
    return chunks;
}

// Both tracks in the order they are committed: microphone and meeting chunk of each interval.
std::vector<AudioChunk> recordingChunks() {
    const auto microphone = trackChunks(AudioSource::microphone);
    const auto meetingTrack = trackChunks(AudioSource::meeting);
    std::vector<AudioChunk> chunks;
    for (int index = 0; index < chunksPerTrack; ++index) {
        chunks.push_back(microphone[index]);
        chunks.push_back(meetingTrack[index]);
    }
    return chunks;
}

// A realistic payload: the JSON of a full window.
std::string windowPayload() {
    const auto windows = WindowPlanner::plan(trackChunks(AudioSource::meeting), 60, false);
    return WorkScheduler::workItem(windows.front()).payloadJSON;
}

// Both on the same file settings; a claim and a finish are two commits, so each bare step is two.
class Commits {
public:
    Commits() {
        connection_.execute("PRAGMA synchronous=FULL; CREATE TABLE bare(value TEXT)");
        // Filled in one transaction: how fast the queue fills is not measured here.
        const std::string payload = windowPayload();
        connection_.immediateTransaction([&] {
            for (int index = 0; index < queuedJobs; ++index) {
                connection_.update("INSERT INTO jobs(id,session_id,kind,payload,created_at) VALUES(?,?,?,?,?)",
                                   {"job-" + std::to_string(index), meeting.text(), "transcribe", payload,
                                    std::to_string(1.7e9 + index)});
            }
        });
    }

    void twoBareCommits() {
        connection_.update("INSERT INTO bare(value) VALUES(?)", {"x"});
        connection_.update("INSERT INTO bare(value) VALUES(?)", {"y"});
    }

    void claimAndFinish() {
        const auto lease = store_.claimNext(Date::now(), 120);
        if (!lease) throw std::runtime_error("the queue ran dry");
        store_.finish(*lease, result_, Date::now());
    }

private:
    const test::TempDirectory folder_;
    SQLiteJobStore store_{database(folder_)};
    SQLiteConnection connection_{database(folder_), std::chrono::milliseconds(5000)};
    const std::string result_ = R"({"segments":[],"version":1,"windowID":"x","words":[]})";
};

// A batch of steps per round, so one slow disk flush does not decide a round's ratio; the rounds
// take the whole queue.
constexpr int stepsPerBatch = 10;
constexpr int batchRounds = queuedJobs / stepsPerBatch;

void compareCommits() {
    using bench::InterleavedRuns;
    Commits commits;
    const auto batch = [&commits](void (Commits::*step)()) {
        return [&commits, step] {
            for (int index = 0; index < stepsPerBatch; ++index) (commits.*step)();
        };
    };
    enum { bare, pair };
    const auto runs = InterleavedRuns::run(
        {InterleavedRuns::timed("two bare durable commits", batch(&Commits::twoBareCommits)),
         InterleavedRuns::timed("claim+finish", batch(&Commits::claimAndFinish))},
        batchRounds - 2, 2);
    std::printf("job_store: claim+finish %.0f jobs/s\n", stepsPerBatch / runs.medianSeconds(pair));
    runs.printRatio("job_store: claim+finish / two bare durable commits", pair, bare);
}

void schedulingPassAtThreeHours(benchmark::State& state) {
    const test::TempDirectory folder;
    SQLiteJobStore store(database(folder));
    const auto chunks = recordingChunks();
    WorkScheduler::enqueue(chunks, store, false);
    for (auto _ : state) WorkScheduler::enqueue(chunks, store, false);
    state.counters["windows"] = static_cast<double>(store.jobCount());
}

// Seconds of the pass after the last committed chunk, and the mean of the passes of the last
// minute (12 passes: every sixth pass of a track also queues a new window), for main's summary.
double passAtThreeHoursSeconds = 0;
double lastMinuteMeanSeconds = 0;
constexpr std::size_t passesPerMinute = 12;

void threeHourRecording(benchmark::State& state) {
    for (auto _ : state) {
        const test::TempDirectory folder;
        SQLiteJobStore store(database(folder));
        const auto committed = recordingChunks();
        std::vector<AudioChunk> sessionChunks;
        std::vector<double> passSeconds;
        for (const AudioChunk& chunk : committed) {
            store.registerChunk(chunk);
            sessionChunks.push_back(chunk);
            const auto started = Clock::now();
            WorkScheduler::enqueue(sessionChunks, store, false);
            passSeconds.push_back(std::chrono::duration<double>(Clock::now() - started).count());
        }
        state.SetIterationTime(std::accumulate(passSeconds.begin(), passSeconds.end(), 0.0));
        passAtThreeHoursSeconds = passSeconds.back();
        lastMinuteMeanSeconds =
            std::accumulate(passSeconds.end() - passesPerMinute, passSeconds.end(), 0.0) / passesPerMinute;
        state.counters["passes"] = static_cast<double>(passSeconds.size());
        state.counters["last_pass_ms"] = passAtThreeHoursSeconds * 1000;
        state.counters["last_minute_mean_ms"] = lastMinuteMeanSeconds * 1000;
    }
}

BENCHMARK(schedulingPassAtThreeHours)
    ->Name("scheduling pass, 1,080 chunks per track")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);
BENCHMARK(threeHourRecording)
    ->Name("three-hour recording, one pass per chunk (all passes)")
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    varnelo::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    compareCommits();
    const double pass = reporter.seconds["scheduling pass, 1,080 chunks per track"];
    if (pass > 0) {
        std::printf("job_store: steady pass at 1,080 chunks per track = %.2f ms = %.3f %% of the %.0f s chunk interval\n",
                    pass * 1000, pass / chunkIntervalSeconds * 100, chunkIntervalSeconds);
    }
    if (passAtThreeHoursSeconds > 0) {
        const auto share = [](double seconds) { return seconds / chunkIntervalSeconds * 100; };
        std::printf("job_store: pass at the three-hour mark = %.2f ms = %.3f %% of the chunk interval (target <= 1 %%)\n",
                    passAtThreeHoursSeconds * 1000, share(passAtThreeHoursSeconds));
        std::printf("job_store: mean pass of the last minute = %.2f ms = %.3f %%; both tracks' passes per interval "
                    "= %.3f %%\n",
                    lastMinuteMeanSeconds * 1000, share(lastMinuteMeanSeconds), 2 * share(lastMinuteMeanSeconds));
    }
    benchmark::Shutdown();
    return 0;
}
