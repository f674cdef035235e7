// The speech worker's own share of a 60-second window: everything it does around the speech
// library (claiming the job, reading and joining the chunk audio, mapping word times, forming
// segments, checking and storing the result, reading chunk metadata, feeding the stream and
// writing the speaker assignment) set against the time the library's real engines spend
// recognising and diarizing the same window, measured in the same run.
//
// The worker's share is measured directly: the same job runs against stand-in models that
// answer at once with exactly the words and speaker intervals the real engines found, so the
// worker handles the same amount of data. A run of the job with the real engines shows that the
// two parts add up.
#include "MeetingCore/Date.hpp"
#include "MeetingCore/ModelCatalog.hpp"
#include "MeetingCore/SpeechConfiguration.hpp"
#include "MeetingCore/WorkScheduler.hpp"
#include "RatioReporter.hpp"
#include "Vocatrix/Engine.hpp"
#include "Vocatrix/LibraryRecords.hpp"
#include "Vocatrix/LibraryStatus.hpp"
#include "Vocatrix/RecognitionOptions.hpp"
#include "Vocatrix/TranscriptionJob.hpp"
// The tests' fixture builds the data folder through the core.
#include "support/SpeechWorkerFolder.hpp"
#include "support/SpokenMeeting.hpp"
#include "support/TempDirectory.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

using namespace varnelo;
using varnelo::test::SpeechWorkerFolder;
using varnelo::test::SpokenMeeting;

constexpr std::size_t windowSamples = 960'000;

const std::vector<float>& windowAudio() {
    static const std::vector<float> samples = [] {
        const varnelo::test::TempDirectory folder;
        std::vector<float> spoken = SpokenMeeting::budgetMeeting(folder.path()).samples();
        spoken.resize(windowSamples);
        return spoken;
    }();
    return samples;
}

// A data folder with one meeting of one 60-second window on the meeting track.
struct WindowFolder {
    explicit WindowFolder(const std::array<std::optional<std::string>, 4>& models) {
        folder.writeModelFiles(models);
        window = folder.recordMeeting(meeting, {{AudioSource::meeting, windowAudio(), 0}}).at(0);
    }
    // The engine finds this folder's models through the catalog setting.
    void select() const { ::setenv(ModelCatalog::overrideVariable, folder.catalog.c_str(), 1); }

    SpeechWorkerFolder folder;
    Uuid meeting = Uuid::random();
    TranscriptionWindow window;
};

WindowFolder& realEngines() {
    static WindowFolder made({std::nullopt, "GGUF", "GGUF", "GGUF"});
    return made;
}

// What the library returns for the window: its words and the stream's intervals.
struct LibraryAnswer {
    std::string words;      // "word=<start> <end> <text>" lines
    std::string intervals;  // "segment=<start> <end> <speaker>" lines
};
LibraryAnswer answer;

void recogniseAndDiarize(nemo_speech_asr* recognizer, nemo_speech_diar* diarizer, const RecognitionOptions& options,
                         LibraryAnswer& seen) {
    const std::vector<float>& samples = windowAudio();
    nemo_speech_asr_result* result = nullptr;
    LibraryStatus::check(nemo_speech_asr_recognize_f32(recognizer, options.record(), samples.data(),
                                                       std::ssize(samples), 16000, &result));
    const RecognitionResultHandle owned(result);
    std::ostringstream words;
    for (std::int64_t word = 0; word < nemo_speech_asr_result_word_count(result, 0); ++word) {
        words << "word=" << nemo_speech_asr_result_word_start_time(result, 0, word) << " "
              << nemo_speech_asr_result_word_end_time(result, 0, word) << " "
              << nemo_speech_asr_result_word_text(result, 0, word) << "\n";
    }
    nemo_speech_diar_stream* stream = nullptr;
    LibraryStatus::check(nemo_speech_diar_stream_open(diarizer, &stream));
    const DiarizationStreamHandle ownedStream(stream);
    for (std::size_t first = 0; first < samples.size(); first += 2560) {
        LibraryStatus::check(nemo_speech_diar_stream_push_f32(stream, samples.data() + first, 2560, 16000));
    }
    std::int64_t count = 0;
    LibraryStatus::check(nemo_speech_diar_segments(stream, 0, nullptr, 0, &count));
    std::vector<nemo_speech_diar_segment> found(static_cast<std::size_t>(count));
    LibraryStatus::check(nemo_speech_diar_segments(stream, 0, found.data(), count, &count));
    std::ostringstream intervals;
    for (const nemo_speech_diar_segment& interval : found) {
        intervals << "segment=" << interval.start_time << " " << interval.end_time << " " << interval.speaker << "\n";
    }
    seen = {words.str(), intervals.str()};
}

struct RealLibrary {
    RealLibrary()
        : recognizer(LibraryRecords::createRecognizer(realEngines().folder.models / "parakeet-tdt-0.6b-v3.q8_0.gguf")),
          diarizer(LibraryRecords::createDiarizer(realEngines().folder.models / "Nemotron-3-Diarization.q8_0.gguf")) {}
    void run() { recogniseAndDiarize(recognizer.get(), diarizer.get(), options, answer); }

    RecognizerHandle recognizer;
    DiarizerHandle diarizer;
    RecognitionOptions options{SpeechConfiguration::legacy()};
};

// The library alone, asked as the worker asks it: one recognition of the window, one stream fed
// the window in the worker's slices and asked for its intervals.
void BM_InsideTheLibrary(benchmark::State& state) {
    RealLibrary library;
    for (auto _ : state) library.run();
}

// One window's job as the worker's loop runs it.
void runJobs(benchmark::State& state, WindowFolder& made) {
    made.select();
    Engine engine(made.folder.root, made.folder.models);
    SQLiteJobStore& store = made.folder.jobs;
    for (auto _ : state) {
        const JobLease lease = store.claimNext(Date::now(), 120).value();
        const TranscriptionWindow job = TranscriptionJob::window(lease);
        const SpeechResult result = engine.transcribe(job);
        engine.diarize(job.sessionID, job.endSeconds());
        store.finish(lease, toJsonText(result), Date::now());
        // The same window is queued afresh (a restarted job would count its earlier claims).
        state.PauseTiming();
        engine.resetDiarization();
        store.forgetSession(made.meeting);
        store.enqueue(WorkScheduler::workItem(made.window));
        state.ResumeTiming();
    }
}

// The worker around a library that answers at once with what the real engines found.
void BM_AroundTheLibrary(benchmark::State& state) {
    if (answer.words.empty()) RealLibrary().run();
    static WindowFolder made({std::nullopt, "NEMO-STANDIN 1\nkind=asr-script\n" + answer.words,
                                    "NEMO-STANDIN 1\nkind=diar-script\n" + answer.intervals, "GGUF"});
    runJobs(state, made);
}

void BM_WholeJobWithTheRealEngines(benchmark::State& state) {
    runJobs(state, realEngines());
}

BENCHMARK(BM_InsideTheLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AroundTheLibrary)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WholeJobWithTheRealEngines)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    varnelo::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double inside = reporter.seconds["BM_InsideTheLibrary"];
    const double around = reporter.seconds["BM_AroundTheLibrary"];
    const double whole = reporter.seconds["BM_WholeJobWithTheRealEngines"];
    if (inside > 0 && around > 0) {
        std::printf("\nPer 60-second window: %.1f ms inside the recogniser and diarizer, %.1f ms around them: "
                    "%.4f of the library's time (whole job with the real engines: %.1f ms)\n",
                    inside * 1e3, around * 1e3, around / inside, whole * 1e3);
    }
    benchmark::Shutdown();
}
