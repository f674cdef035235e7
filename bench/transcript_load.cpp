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

void decodeResultsAlone(benchmark::State& state) {
    const RecordedMeeting& data = recorded();
    for (auto _ : state) {
        for (const std::string& text : data.results) benchmark::DoNotOptimize(fromJsonText<SpeechResult>(text));
    }
    state.counters["results"] = static_cast<double>(data.results.size());
}

void loadAndFingerprint(benchmark::State& state) {
    const RecordedMeeting& data = recorded();
    std::size_t words = 0;
    for (const std::string& text : data.results) words += fromJsonText<SpeechResult>(text).words.size();
    TranscriptDocument document;
    for (auto _ : state) {
        document = data.load();
        benchmark::DoNotOptimize(SummaryArtifact::fingerprint(document));
    }
    state.counters["segments"] = static_cast<double>(document.segments.size());
    state.counters["words"] = static_cast<double>(words);
    state.counters["turns"] = static_cast<double>(document.diarization->turns.size());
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

BENCHMARK(decodeResultsAlone)->Name("decode 360 results alone")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(loadAndFingerprint)->Name("load + fingerprint")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(blocksAndColours)->Name("blocks + colours")->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    varnelo::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double decode = reporter.seconds["decode 360 results alone"];
    const double load = reporter.seconds["load + fingerprint"];
    const double blocks = reporter.seconds["blocks + colours"];
    if (decode > 0 && load > 0) {
        std::printf("transcript_load: load + fingerprint %.1f ms / decoding the results alone %.1f ms = %.2f "
                    "(target <= 3)\n",
                    load * 1000, decode * 1000, load / decode);
    }
    if (blocks > 0) std::printf("transcript_load: blocks + colours %.1f ms\n", blocks * 1000);
    benchmark::Shutdown();
    return 0;
}
