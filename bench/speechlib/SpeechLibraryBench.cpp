// Cost of the speech library on a minute of two-voice meeting audio (spoken by flite):
// recognition as a real-time factor, and diarization as CPU seconds per hour of audio. Each
// is set against a baseline measured in the same run on the same audio: the bare PocketSphinx
// decoder for recognition, the PocketSphinx MFCC front end for diarization.

#include "speechlib/nemo_speech_asr_c.h"

#include "support/SpokenMeeting.hpp"
#include "support/TempDirectory.hpp"

#include <benchmark/benchmark.h>
#include <pocketsphinx.h>
#include <sphinxbase/err.h>
#include <sphinxbase/fe.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <stdexcept>

namespace {

using varnelo::test::SpokenMeeting;
using varnelo::test::TempDirectory;

// Per-run CPU seconds are divided by this for the real-time factor and scaled by 3600 / this for
// seconds per hour.
constexpr double audioSeconds = 60.0;
// Samples per diarization push; at 16000 Hz one push is 0.16 s of audio.
constexpr std::size_t workerPush = 2560;

const TempDirectory& folder() {
    // Function-local statics build the folder and the spoken meeting once, on first use, and share
    // them across all four benchmarks; because the folder's construction finishes first, the
    // meeting is destroyed before the folder.
    static const TempDirectory made;
    return made;
}

const SpokenMeeting& meeting() {
    static const SpokenMeeting spoken = SpokenMeeting::budgetMeeting(folder().path());
    return spoken;
}

// Clamps each float to [-1, 1], scales by 32767 and rounds half away from zero: 0.5 gives 16384,
// -1.0 gives -32767, and 1.2 is clamped to give 32767.
std::vector<std::int16_t> pcm16(const std::vector<float>& samples) {
    std::vector<std::int16_t> converted(samples.size());
    for (std::size_t index = 0; index < samples.size(); ++index) {
        converted[index] = static_cast<std::int16_t>(std::lround(std::clamp(samples[index], -1.0f, 1.0f) * 32767.0f));
    }
    return converted;
}

// Only the calling thread's CPU time is counted, so work the measured code does on other threads
// is not part of the sum.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// CPU seconds per run of each benchmark, for the ratios printed at the end.
struct Measured {
    double cpuSeconds = 0;
    std::int64_t runs = 0;
    // Zero runs give 0 instead of dividing by zero.
    double perRun() const { return runs == 0 ? 0 : cpuSeconds / static_cast<double>(runs); }
};
// These totals accumulate over all iterations and are read by report after every benchmark has
// run.
Measured bareDecoder;
Measured libraryRecognition;
Measured frontEnd;
Measured libraryDiarization;

template <typename Body>
void measure(benchmark::State& state, Measured& measured, Body&& body) {
    // Only the body is timed, so per-iteration bookkeeping stays outside the CPU sum.
    for (auto _ : state) {
        const double start = threadSeconds();
        body();
        measured.cpuSeconds += threadSeconds() - start;
        ++measured.runs;
    }
}

void BM_BarePocketSphinxDecode(benchmark::State& state) {
    err_set_logfp(nullptr);
    const std::vector<std::int16_t> audio = pcm16(meeting().samples());
    // Silence and noise removal are turned off for the baseline decoder.
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", "/usr/share/pocketsphinx/model/en-us/en-us", "-lm",
                                   "/usr/share/pocketsphinx/model/en-us/en-us.lm.bin", "-dict",
                                   "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict", "-remove_silence", "no",
                                   "-remove_noise", "no", nullptr);
    ps_decoder_t* decoder = ps_init(config);
    // ps_init holds its own reference to the configuration, so releasing ours here leaves the
    // decoder's copy in place.
    cmd_ln_free_r(config);
    measure(state, bareDecoder, [&] {
        ps_start_utt(decoder);
        // The whole minute is passed in one call, marked as a full utterance.
        ps_process_raw(decoder, audio.data(), audio.size(), FALSE, TRUE);
        ps_end_utt(decoder);
        // Reading the hypothesis makes the decode's result used, so the work cannot be dropped as
        // dead.
        benchmark::DoNotOptimize(ps_get_hyp(decoder, nullptr));
    });
    ps_free(decoder);
}

void BM_LibraryRecognition(benchmark::State& state) {
    const std::string model = (folder().path() / "nemotron-3.5-asr-streaming-0.6b.q8_0.gguf").string();
    std::ofstream(model) << "GGUF";
    // Each parameter struct begins with its own size.
    nemo_speech_device_params device = {sizeof device, -1, 0};
    nemo_speech_model_source source = {sizeof source, model.c_str(), 0};
    nemo_speech_asr_params params = {sizeof params, &device, &source, {}};
    nemo_speech_asr* recognizer = nullptr;
    // A failed creation throws with the library's last error text, ending the benchmark.
    if (nemo_speech_asr_create(&params, &recognizer) != NEMO_SPEECH_OK) {
        throw std::runtime_error(nemo_speech_asr_last_error());
    }
    nemo_speech_asr_recognition_options options;
    nemo_speech_asr_recognition_options_default(&options);
    options.word_time_offsets = 1;
    const std::vector<float>& audio = meeting().samples();
    measure(state, libraryRecognition, [&] {
        nemo_speech_asr_result* result = nullptr;
        // The float samples go in unconverted, with a signed sample count and a 16000 Hz rate; the
        // returned status is not checked.
        nemo_speech_asr_recognize_f32(recognizer, &options, audio.data(), std::ssize(audio), 16000, &result);
        benchmark::DoNotOptimize(nemo_speech_asr_result_word_count(result, 0));
        nemo_speech_asr_result_destroy(result);
    });
    nemo_speech_asr_destroy(recognizer);
}

void BM_SphinxFrontEnd(benchmark::State& state) {
    err_set_logfp(nullptr);
    const std::vector<std::int16_t> audio = pcm16(meeting().samples());
    // The front end's 16000 Hz rate matches the rate given to the library calls.
    fe_t* frontEnd_ = fe_init_auto_r(cmd_ln_init(nullptr, fe_get_args(), TRUE, "-samprate", "16000", nullptr));
    measure(state, frontEnd, [&] {
        mfcc_t** cepstra = nullptr;
        int32 frames = 0;
        fe_start_utt(frontEnd_);
        // The cepstra array allocated here is released at the end of every iteration, so each run
        // pays its own allocation.
        fe_process_utt(frontEnd_, audio.data(), audio.size(), &cepstra, &frames);
        benchmark::DoNotOptimize(frames);
        fe_free_2d(cepstra);
    });
    fe_free(frontEnd_);
}

void BM_LibraryDiarization(benchmark::State& state) {
    const std::string model = (folder().path() / "Nemotron-3-Diarization.q8_0.gguf").string();
    std::ofstream(model) << "GGUF";
    nemo_speech_diar_params params = {sizeof params, model.c_str(), -1, 0, 0, 0, -1, 0, 0};
    nemo_speech_diar* diarizer = nullptr;
    if (nemo_speech_diar_create(&params, &diarizer) != NEMO_SPEECH_OK) {
        throw std::runtime_error(nemo_speech_asr_last_error());
    }
    const std::vector<float>& audio = meeting().samples();
    measure(state, libraryDiarization, [&] {
        nemo_speech_diar_stream* stream = nullptr;
        // The stream is opened, fed, finished and closed inside every iteration, so stream setup
        // is part of each measured run.
        nemo_speech_diar_stream_open(diarizer, &stream);
        for (std::size_t fed = 0; fed < audio.size(); fed += workerPush) {
            // The last push takes whatever is left: 6000 remaining samples would go as 2560, 2560
            // and 880.
            const auto length = static_cast<std::int64_t>(std::min(workerPush, audio.size() - fed));
            nemo_speech_diar_stream_push_f32(stream, audio.data() + fed, length, 16000);
        }
        nemo_speech_diar_stream_finish(stream);
        std::int64_t count = 0;
        // No buffer and zero capacity are passed; only the count is read back.
        nemo_speech_diar_segments(stream, 0, nullptr, 0, &count);
        benchmark::DoNotOptimize(count);
        nemo_speech_diar_stream_close(stream);
    });
    nemo_speech_diar_destroy(diarizer);
}

// The recognition pairs are fixed at three iterations each because one iteration decodes the whole
// minute; the diarization pairs use the framework's own iteration count.
BENCHMARK(BM_BarePocketSphinxDecode)->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(BM_LibraryRecognition)->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(BM_SphinxFrontEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryDiarization)->Unit(benchmark::kMillisecond);

// Prints the ratios of the pairs that ran (a filter may leave some out).
void report() {
    // Multiplier from one run to an hour of audio: 0.5 CPU seconds per run becomes 30 s per hour.
    const double hour = 3600.0 / audioSeconds;
    // Each ratio is printed only when both benchmarks of its pair ran; a real-time factor is
    // per-run seconds over 60, so 12 s per run gives 0.200.
    if (libraryRecognition.runs > 0 && bareDecoder.runs > 0) {
        std::printf("\nrecognition of a %.0f s window: real-time factor %.3f; bare PocketSphinx %.3f; ratio %.2f\n",
                    audioSeconds, libraryRecognition.perRun() / audioSeconds, bareDecoder.perRun() / audioSeconds,
                    libraryRecognition.perRun() / bareDecoder.perRun());
    }
    if (libraryDiarization.runs > 0 && frontEnd.runs > 0) {
        std::printf("\ndiarization: %.2f s of CPU per hour of audio; MFCC front end %.2f s; ratio %.2f\n",
                    libraryDiarization.perRun() * hour, frontEnd.perRun() * hour,
                    libraryDiarization.perRun() / frontEnd.perRun());
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Leftover arguments the framework did not recognise end the program with status 1 before
    // anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after Shutdown; it reads only the file's own totals.
    report();
    return 0;
}
