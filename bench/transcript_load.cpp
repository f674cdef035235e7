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

constexpr int chunksPerTrack = 1'080;  // three hours of 10-second chunks
constexpr double meetingSeconds = 10'800;
constexpr int turnsPerTrack = 1'500;
constexpr int correctionEvery = 60;  // segments

const Uuid meeting = *Uuid::parse("7D444840-9DC0-11D1-B245-5FFDCE74FAD2");
const Uuid generation = *Uuid::parse("7D444840-9DC0-11D1-B245-5FFDCE74FAD3");

constexpr std::array vocabulary = {"wir",    "sollten", "das",   "Budget",   "für",       "nächste", "Quartal",
                                   "noch",   "einmal",  "prüfen", "bevor",   "Entscheidung", "fällt",  "Müller",
                                   "meinte", "Termin",  "passt", "übernimmt", "Protokoll", "gerne"};

std::vector<AudioChunk> recordingChunks() {
    std::vector<AudioChunk> chunks;
    for (const AudioSource source : allCases<AudioSource>()) {
        for (int index = 0; index < chunksPerTrack; ++index) {
            chunks.emplace_back(Uuid::random(), meeting, source, index, 10.0 * index, 160'000, 16'000);
        }
    }
    return chunks;
}

// 16 or 17 segments of 6 or 7 words across the window, as the speech worker forms them.
SpeechResult resultFor(const TranscriptionWindow& window, int windowIndex) {
    const int segmentCount = windowIndex % 3 == 0 ? 16 : 17;
    const double length = (window.endSeconds() - window.startSeconds()) / segmentCount;
    std::vector<TranscriptSegment> segments;
    std::vector<TranscriptWord> words;
    std::size_t word = static_cast<std::size_t>(windowIndex);
    for (int index = 0; index < segmentCount; ++index) {
        const double start = window.startSeconds() + index * length;
        const int wordCount = index % 3 == 0 ? 6 : 7;
        const double wordLength = (length - 0.2) / wordCount;
        std::string text;
        for (int inSegment = 0; inSegment < wordCount; ++inSegment, ++word) {
            const std::string spoken = vocabulary[word % vocabulary.size()];
            text += (text.empty() ? "" : " ") + spoken;
            words.push_back({spoken, start + inSegment * wordLength, start + (inSegment + 1) * wordLength});
        }
        segments.push_back({Uuid::random(), start, start + length - 0.2, window.source, std::nullopt, text + "."});
    }
    return SpeechResult(window.id(), std::move(segments), std::move(words));
}

// Alternating speakers, one turn after the other on each track.
DiarizationResult diarization() {
    std::vector<SpeakerTurn> turns;
    const double length = meetingSeconds / turnsPerTrack;
    for (int index = 0; index < turnsPerTrack; ++index) {
        turns.emplace_back(std::to_string(index % 4), index * length, (index + 1) * length, AudioSource::meeting);
        turns.emplace_back("mic:" + std::to_string(index % 2), index * length, (index + 1) * length,
                           AudioSource::microphone);
    }
    return DiarizationResult(meeting, generation, true, std::move(turns));
}

// The data folder, made once for all benchmarks.
struct RecordedMeeting {
    test::TempDirectory root;
    SQLiteJobStore database{root / SQLiteJobStore::fileName};
    std::vector<std::string> results;

    RecordedMeeting() {
        WorkScheduler::enqueue(recordingChunks(), database, true);
        for (int index = 0;; ++index) {
            const auto lease = database.claimNext(Date::now(), 600);
            if (!lease) break;
            const auto window = fromJsonText<TranscriptionWindow>(lease->item.payloadJSON);
            database.finish(*lease, toJsonText(resultFor(window, index)), Date::now());
        }
        results = database.completedResults(meeting);

        const std::filesystem::path folder = root / "Meetings" / meeting.text();
        std::filesystem::create_directories(folder);
        TranscriptStorage::save(diarization(), folder / DiarizationResult::fileName);
        const TranscriptDocument unnamed = TranscriptStorage::load(meeting, root.path(), database);
        TranscriptEdits edits;
        for (std::size_t index = 0; index < unnamed.segments.size(); index += correctionEvery) {
            edits.correctedText[unnamed.segments[index].id.text()] = "Korrigiert: " + unnamed.segments[index].text;
        }
        edits.speakerNames = {{"0", "Anna"}, {"1", "Bernd"}, {"2", "Clara"}, {"mic:0", "Ich"}};
        edits.speakerGeneration = generation;
        TranscriptStorage::save(edits, folder / TranscriptEdits::fileName);
    }

    TranscriptDocument load() const { return TranscriptStorage::load(meeting, root.path(), database); }
};

const RecordedMeeting& recorded() {
    static const auto data = std::make_unique<RecordedMeeting>();
    return *data;
}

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
