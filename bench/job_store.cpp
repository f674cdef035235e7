// The job database under the loads the system puts on it, on a real file with the store's own
// settings (write-ahead log, full synchronous commits):
//
// - claim+finish of 10,000 queued jobs, against the baseline of two bare durable SQLite
//   commits (a claim and a finish are two commits; the rest is our overhead);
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

#include "RatioReporter.hpp"
#include "support/TempDirectory.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <numeric>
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

void bareDurableCommits(benchmark::State& state) {
    const test::TempDirectory folder;
    SQLiteJobStore store(database(folder));  // the same file settings
    SQLiteConnection connection(database(folder), std::chrono::milliseconds(5000));
    connection.execute("PRAGMA synchronous=FULL; CREATE TABLE bare(value TEXT)");
    for (auto _ : state) {
        connection.update("INSERT INTO bare(value) VALUES(?)", {"x"});
        connection.update("INSERT INTO bare(value) VALUES(?)", {"y"});
    }
    state.SetItemsProcessed(state.iterations());
}

void claimAndFinish(benchmark::State& state) {
    const test::TempDirectory folder;
    SQLiteJobStore store(database(folder));
    {
        // Filled in one transaction: how fast the queue fills is not measured here.
        SQLiteConnection connection(database(folder), std::chrono::milliseconds(5000));
        const std::string payload = windowPayload();
        connection.immediateTransaction([&] {
            for (int index = 0; index < queuedJobs; ++index) {
                connection.update("INSERT INTO jobs(id,session_id,kind,payload,created_at) VALUES(?,?,?,?,?)",
                                  {"job-" + std::to_string(index), meeting.text(), "transcribe", payload,
                                   std::to_string(1.7e9 + index)});
            }
        });
    }
    const std::string result = R"({"segments":[],"version":1,"windowID":"x","words":[]})";
    for (auto _ : state) {
        const auto lease = store.claimNext(Date::now(), 120);
        if (!lease) {
            state.SkipWithError("queue ran dry");
            break;
        }
        store.finish(*lease, result, Date::now());
    }
    state.SetItemsProcessed(state.iterations());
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

BENCHMARK(bareDurableCommits)->Name("two bare durable commits")->Unit(benchmark::kMicrosecond)->Iterations(2'000);
BENCHMARK(claimAndFinish)->Name("claim+finish of 10,000 jobs")->Unit(benchmark::kMicrosecond)->Iterations(queuedJobs);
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
    const double bare = reporter.seconds["two bare durable commits"];
    const double pair = reporter.seconds["claim+finish of 10,000 jobs"];
    if (bare > 0 && pair > 0) {
        std::printf("job_store: claim+finish %.0f jobs/s; / two bare durable commits = %.2f\n", 1 / pair, pair / bare);
    }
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
