// Loading a long meeting's transcript, on a real data folder: a three-hour meeting of both
// tracks transcribed in 360 one-minute windows (about 6,000 segments and 40,000 words) with
// 3,000 speaker turns, names and corrections.
//
// - load + transcript fingerprint (what the app does whenever it shows a meeting, and the
//   summary worker before and after a summary), against decoding the same 360 result texts
//   alone: the ratio is what assembling, speaker assignment, corrections and hashing cost on
//   top of reading the results (target: at most 3);
// - speaker blocks + colour assignment of the loaded transcript (every redraw of the pane).
//   Both tracks speak throughout, so their segments interleave and nearly every segment
//   heads a block of its own: the pane's worst case.
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/SpeakerColorPreset.hpp"
#include "MeetingCore/SpeechResult.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptLayout.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/WorkScheduler.hpp"

#include "InterleavedRuns.hpp"
#include "RatioReporter.hpp"
#include "ThreeHourMeeting.hpp"
#include "support/TempDirectory.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace varnelo;
using bench::RecordedMeeting;
using bench::recorded;

std::size_t decodeResults(const RecordedMeeting& data) {
    std::size_t words = 0;
    for (const std::string& text : data.results) words += fromJsonText<SpeechResult>(text).words.size();
    return words;
}

void blocksAndColours(benchmark::State& state) {
    const TranscriptDocument document = recorded().load();
    std::size_t blocks = 0;
    for (auto _ : state) {
        const auto laidOut = TranscriptLayout::blocks(document, false);
        benchmark::DoNotOptimize(speakerColorAssignments(laidOut, SpeakerColorPreset::ocean));
        blocks = laidOut.size();
    }
    state.counters["blocks"] = static_cast<double>(blocks);
}

BENCHMARK(blocksAndColours)->Name("blocks + colours")->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    varnelo::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const RecordedMeeting& data = recorded();
    const TranscriptDocument document = data.load();
    std::printf("transcript_load: %zu results, %zu segments, %zu words, %zu speaker turns\n", data.results.size(),
                document.segments.size(), decodeResults(data), document.diarization->turns.size());
    enum { decode, load };
    const auto runs = bench::InterleavedRuns::run(
        {bench::InterleavedRuns::timed("decoding the results alone",
                                       [&] { benchmark::DoNotOptimize(decodeResults(data)); }),
         bench::InterleavedRuns::timed(
             "load + fingerprint", [&] { benchmark::DoNotOptimize(SummaryArtifact::fingerprint(data.load())); })},
        60, 2);
    runs.printRatio("transcript_load: load + fingerprint / decoding the results alone", load, decode, "<= 3");
    const double blocks = reporter.seconds["blocks + colours"];
    if (blocks > 0) std::printf("transcript_load: blocks + colours %.1f ms\n", blocks * 1000);
    benchmark::Shutdown();
    return 0;
}
