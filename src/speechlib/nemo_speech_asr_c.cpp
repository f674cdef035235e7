// The C entry points: check what the caller hands in, lock the handle, call the engine.

#include "speechlib/nemo_speech_asr_c.h"

#include "speechlib/CallGuard.hpp"
#include "speechlib/LibraryHandles.hpp"
#include "speechlib/ModelFile.hpp"
#include "speechlib/RecognitionRequest.hpp"
#include "speechlib/RecordChecks.hpp"
#include "speechlib/SampleInput.hpp"
#include "speechlib/Trace.hpp"

#include <algorithm>
#include <cstddef>

using varnelo::speech::CallGuard;
using varnelo::speech::checkedRecord;
using varnelo::speech::checkReservedZero;
using varnelo::speech::LastError;
using varnelo::speech::ModelFile;
using varnelo::speech::RecognitionRequest;
using varnelo::speech::SampleInput;
using varnelo::speech::SpeechLibraryError;
using varnelo::speech::Trace;

// The sizes and offsets pin each C record to the layout callers compile against, so a header
// change that moves a field stops the build here.
static_assert(sizeof(nemo_speech_device_params) == 16);
static_assert(sizeof(nemo_speech_model_source) == 24);
static_assert(sizeof(nemo_speech_asr_params) == 80);
static_assert(sizeof(nemo_speech_diar_params) == 56);
static_assert(sizeof(nemo_speech_asr_speech_context) == 32);
static_assert(sizeof(nemo_speech_asr_recognition_options) == 72);
static_assert(sizeof(nemo_speech_diar_segment) == 24);
static_assert(offsetof(nemo_speech_asr_recognition_options, language) == 16);
static_assert(offsetof(nemo_speech_asr_recognition_options, word_time_offsets) == 25);
static_assert(offsetof(nemo_speech_asr_recognition_options, speech_contexts) == 40);
static_assert(offsetof(nemo_speech_asr_recognition_options, speech_context_count) == 48);
static_assert(offsetof(nemo_speech_diar_params, max_speakers) == 40);

namespace {

// One counter serves both recognizers and diarizers, so ids are unique across both kinds within
// the process; the pre-increment makes the first id 1.
std::atomic<std::int64_t> handlesMade{0};

template <typename Handle>
void requireEmptyPlace(Handle** place, const char* what) {
    if (place == nullptr) {
        throw SpeechLibraryError::invalidArgument(std::string("Der Platz für ") + what + " fehlt.");
    }
    if (*place != nullptr) {
        throw SpeechLibraryError::invalidArgument(std::string("Der Platz für ") + what + " ist schon belegt.");
    }
}

template <typename Handle>
Handle& requireHandle(Handle* handle, const char* what) {
    if (handle == nullptr) {
        throw SpeechLibraryError::invalidArgument(std::string(what) + " fehlt.");
    }
    return *handle;
}

// There is no accelerator here: everything runs on the processor.
void requireProcessor(std::int32_t device) {
    // Only -1 passes; 0 or any other device is reported as unsupported rather than as an invalid
    // argument.
    if (device != -1) {
        throw SpeechLibraryError(NEMO_SPEECH_ERROR_UNSUPPORTED,
                                 "Die Sprachbibliothek rechnet nur auf dem Prozessor (Gerät -1), nicht auf Gerät " +
                                     std::to_string(device) + ".");
    }
}

// Checks the outer record, its reserved field and the nested device and model records; the path
// itself is passed on unchecked to the caller's ModelFile::open.
const char* checkedAsrModelPath(const nemo_speech_asr_params* given) {
    constexpr const char* name = "Der Erstellungsdatensatz der Spracherkennung";
    const nemo_speech_asr_params& params = checkedRecord(given, name);
    checkReservedZero(varnelo::speech::allZero(params.reserved), name, offsetof(nemo_speech_asr_params, reserved));
    const nemo_speech_device_params& device = checkedRecord(params.device, "Der Gerätedatensatz");
    requireProcessor(device.gpu_device);
    const nemo_speech_model_source& model = checkedRecord(params.model, "Der Modelldatensatz");
    checkReservedZero(model.reserved == 0, "Der Modelldatensatz", offsetof(nemo_speech_model_source, reserved));
    return model.path;
}

const nemo_speech_diar_params& checkedDiarParams(const nemo_speech_diar_params* given) {
    constexpr const char* name = "Der Erstellungsdatensatz der Sprechererkennung";
    const nemo_speech_diar_params& params = checkedRecord(given, name);
    checkReservedZero(params.reserved0 == 0, name, offsetof(nemo_speech_diar_params, reserved0));
    checkReservedZero(params.reserved1 == 0, name, offsetof(nemo_speech_diar_params, reserved1));
    checkReservedZero(params.reserved2 == 0, name, offsetof(nemo_speech_diar_params, reserved2));
    checkReservedZero(params.reserved3 == 0, name, offsetof(nemo_speech_diar_params, reserved3));
    checkReservedZero(params.reserved4 == 0, name, offsetof(nemo_speech_diar_params, reserved4));
    requireProcessor(params.gpu_device);
    // -1 means no limit and any positive value caps the number of speakers; 0 and values below -1
    // fail.
    if (params.max_speakers == 0 || params.max_speakers < -1) {
        throw SpeechLibraryError::invalidArgument("Die Höchstzahl der Sprecher muss -1 (ohne Grenze) oder positiv sein.");
    }
    return params;
}

// Only alternative 0 exists; any other alternative, or a word index outside [0, count) such as
// index 3 of a three-word result, throws.
const varnelo::speech::RecognizedWord* wordAt(const nemo_speech_asr_result* result, int64_t alternative, int64_t word) {
    const nemo_speech_asr_result& checked = requireHandle(result, "Das Erkennungsergebnis");
    const auto& words = checked.transcription.words;
    if (alternative != 0 || word < 0 || word >= static_cast<int64_t>(words.size())) {
        throw SpeechLibraryError::invalidArgument("Das Erkennungsergebnis hat kein Wort " + std::to_string(word) +
                                                  " in Alternative " + std::to_string(alternative) + ".");
    }
    return &words[static_cast<std::size_t>(word)];
}

// The trace identifies a stream by its diarizer's id together with its index among that diarizer's
// opened streams.
nlohmann::json streamEvent(const char* event, const nemo_speech_diar_stream& stream) {
    return {{"event", event}, {"diarizer", stream.diarizerId}, {"stream", stream.index}};
}

nlohmann::json recognitionEvent(const nemo_speech_asr& recognizer, const RecognitionRequest& request,
                                std::size_t samples, int32_t rate) {
    // An absent boost is written as JSON null rather than left out, so every recognize line
    // carries the same keys.
    return {{"event", "recognize"},
            {"recognizer", recognizer.id},
            {"language", request.language},
            {"wordTimes", request.wordTimes},
            {"samples", samples},
            {"sampleRate", rate},
            {"contexts", request.contextCount},
            {"phrases", request.phrases},
            {"boost", request.boost ? nlohmann::json(*request.boost) : nlohmann::json()}};
}

}  // namespace

extern "C" {

const char* nemo_speech_asr_last_error(void) noexcept { return LastError::text(); }

int32_t nemo_speech_asr_create(const nemo_speech_asr_params* params, nemo_speech_asr** out_recognizer) noexcept {
    // Every check runs before allocation, and the handle stays in a unique_ptr until the last
    // step, so a failing load frees it and leaves the out pointer untouched.
    return CallGuard::status([&] {
        requireEmptyPlace(out_recognizer, "den Erkenner");
        const char* path = checkedAsrModelPath(params);
        auto handle = std::make_unique<nemo_speech_asr>();
        handle->engine = varnelo::speech::Recognizer::load(ModelFile::open(path));
        // The id is drawn only after the load succeeded, so a failed create uses up no id.
        handle->id = ++handlesMade;
        Trace::record([&] {
            return nlohmann::json{{"event", "asr_create"}, {"recognizer", handle->id}, {"model", path}};
        });
        *out_recognizer = handle.release();
    });
}

void nemo_speech_asr_destroy(nemo_speech_asr* recognizer) noexcept {
    if (recognizer == nullptr) {
        return;
    }
    // The id is read for the trace before the delete.
    Trace::record([&] { return nlohmann::json{{"event", "asr_destroy"}, {"recognizer", recognizer->id}}; });
    delete recognizer;
}

void nemo_speech_asr_recognition_options_default(nemo_speech_asr_recognition_options* options) noexcept {
    if (options != nullptr) {
        *options = RecognitionRequest::defaults();
    }
}

int32_t nemo_speech_asr_recognize_f32(nemo_speech_asr* recognizer, const nemo_speech_asr_recognition_options* options,
                                      const float* samples, int64_t sample_count, int32_t sample_rate,
                                      nemo_speech_asr_result** out_result) noexcept {
    // Handle, out pointer, options and samples are all checked before the handle's lock is taken,
    // so bad input fails without waiting on another call. The lock then serializes recognitions on
    // one recognizer, whose engine may keep state such as a call counter.
    return CallGuard::status([&] {
        nemo_speech_asr& handle = requireHandle(recognizer, "Der Erkenner");
        requireEmptyPlace(out_result, "das Erkennungsergebnis");
        const RecognitionRequest request = RecognitionRequest::from(options);
        const std::vector<float> audio = SampleInput::checked(samples, sample_count, sample_rate);
        const std::lock_guard<std::mutex> guard(handle.lock);
        // Traced under the lock, so one recognizer's trace lines follow the order in which its
        // recognitions run.
        Trace::record([&] { return recognitionEvent(handle, request, audio.size(), sample_rate); });
        std::optional<varnelo::speech::Transcription> transcription = handle.engine->recognize(audio);
        // Having no result still counts as success, and the out pointer keeps its null.
        if (!transcription) {
            return;
        }
        // Without word times only the words are dropped; the transcript stays.
        if (!request.wordTimes) {
            transcription->words.clear();
        }
        *out_result = new nemo_speech_asr_result{std::move(*transcription)};
    });
}

int64_t nemo_speech_asr_result_word_count(const nemo_speech_asr_result* result, int64_t alternative) noexcept {
    // Any alternative other than 0 counts 0 words rather than failing.
    return CallGuard::value<int64_t>(0, [&]() -> int64_t {
        const nemo_speech_asr_result& checked = requireHandle(result, "Das Erkennungsergebnis");
        return alternative == 0 ? static_cast<int64_t>(checked.transcription.words.size()) : 0;
    });
}

const char* nemo_speech_asr_result_word_text(const nemo_speech_asr_result* result, int64_t alternative,
                                             int64_t word) noexcept {
    return CallGuard::value<const char*>(nullptr, [&]() -> const char* {
        const auto& text = wordAt(result, alternative, word)->text;
        // A null-word yields a null text even though its index is valid.
        return text ? text->c_str() : nullptr;
    });
}

int32_t nemo_speech_asr_result_word_start_time(const nemo_speech_asr_result* result, int64_t alternative,
                                               int64_t word) noexcept {
    // Uses the same index checks in wordAt as the text and end-time accessors.
    return CallGuard::value<int32_t>(NEMO_SPEECH_NO_TIME,
                                     [&] { return wordAt(result, alternative, word)->startMilliseconds; });
}

int32_t nemo_speech_asr_result_word_end_time(const nemo_speech_asr_result* result, int64_t alternative,
                                             int64_t word) noexcept {
    return CallGuard::value<int32_t>(NEMO_SPEECH_NO_TIME,
                                     [&] { return wordAt(result, alternative, word)->endMilliseconds; });
}

const char* nemo_speech_asr_result_transcript(const nemo_speech_asr_result* result, int64_t alternative) noexcept {
    return CallGuard::value<const char*>(nullptr, [&]() -> const char* {
        const auto& transcript = requireHandle(result, "Das Erkennungsergebnis").transcription.transcript;
        // Null is returned both for alternatives other than 0 and for a result that has no
        // transcript.
        return alternative == 0 && transcript ? transcript->c_str() : nullptr;
    });
}

// Deleting null is a no-op, so no check is needed here.
void nemo_speech_asr_result_destroy(nemo_speech_asr_result* result) noexcept { delete result; }

int32_t nemo_speech_diar_create(const nemo_speech_diar_params* params, nemo_speech_diar** out_diarizer) noexcept {
    // Follows the same order as recognizer creation; max_speakers reaches Diarizer::load only
    // after checkedDiarParams has accepted it.
    return CallGuard::status([&] {
        requireEmptyPlace(out_diarizer, "die Sprechererkennung");
        const nemo_speech_diar_params& checked = checkedDiarParams(params);
        auto handle = std::make_unique<nemo_speech_diar>();
        handle->engine = varnelo::speech::Diarizer::load(ModelFile::open(checked.model_path), checked.max_speakers);
        handle->id = ++handlesMade;
        Trace::record([&] {
            return nlohmann::json{{"event", "diar_create"},
                                  {"diarizer", handle->id},
                                  {"model", checked.model_path},
                                  {"maxSpeakers", checked.max_speakers}};
        });
        *out_diarizer = handle.release();
    });
}

void nemo_speech_diar_destroy(nemo_speech_diar* diarizer) noexcept {
    if (diarizer == nullptr) {
        return;
    }
    Trace::record([&] { return nlohmann::json{{"event", "diar_destroy"}, {"diarizer", diarizer->id}}; });
    delete diarizer;
}

int32_t nemo_speech_diar_stream_open(nemo_speech_diar* diarizer, nemo_speech_diar_stream** out_stream) noexcept {
    return CallGuard::status([&] {
        nemo_speech_diar& model = requireHandle(diarizer, "Die Sprechererkennung");
        requireEmptyPlace(out_stream, "den Sprecherstrom");
        auto handle = std::make_unique<nemo_speech_diar_stream>();
        handle->diarizerId = model.id;
        // streamsOpened advances before openStream runs, so an open that throws or yields no
        // stream still uses up an index.
        handle->index = model.streamsOpened++;
        handle->engine = model.engine->openStream();
        Trace::record([&] {
            nlohmann::json event = streamEvent("stream_open", *handle);
            event["opened"] = handle->engine != nullptr;
            return event;
        });
        // When a diarizer yields no stream, the handle is freed and the out pointer stays null,
        // yet the call succeeds.
        if (handle->engine) {
            *out_stream = handle.release();
        }
    });
}

int32_t nemo_speech_diar_stream_push_f32(nemo_speech_diar_stream* stream, const float* samples, int64_t sample_count,
                                         int32_t sample_rate) noexcept {
    return CallGuard::status([&] {
        nemo_speech_diar_stream& handle = requireHandle(stream, "Der Sprecherstrom");
        // Samples are checked before the lock and the finished flag is read under it, so a push
        // racing a finish either runs first or fails with a state error.
        const std::vector<float> audio = SampleInput::checked(samples, sample_count, sample_rate);
        const std::lock_guard<std::mutex> guard(handle.lock);
        if (handle.finished) {
            throw SpeechLibraryError(NEMO_SPEECH_ERROR_STATE, "Der Sprecherstrom ist schon abgeschlossen.");
        }
        Trace::record([&] {
            nlohmann::json event = streamEvent("stream_push", handle);
            event["samples"] = audio.size();
            event["sampleRate"] = sample_rate;
            // Silence is computed only while tracing is on, since the lambda runs only then.
            event["silent"] = SampleInput::silent(audio);
            return event;
        });
        handle.engine->push(audio);
    });
}

int32_t nemo_speech_diar_stream_finish(nemo_speech_diar_stream* stream) noexcept {
    return CallGuard::status([&] {
        nemo_speech_diar_stream& handle = requireHandle(stream, "Der Sprecherstrom");
        const std::lock_guard<std::mutex> guard(handle.lock);
        // A second finish succeeds without calling the engine again.
        if (handle.finished) {
            return;
        }
        Trace::record([&] { return streamEvent("stream_finish", handle); });
        handle.engine->finish();
        // Set only after the engine's finish has returned, so a failed finish leaves the stream
        // open for more pushes and another finish.
        handle.finished = true;
    });
}

int32_t nemo_speech_diar_segments(const nemo_speech_diar_stream* stream, int64_t first,
                                  nemo_speech_diar_segment* segments, int64_t capacity, int64_t* out_count) noexcept {
    return CallGuard::status([&] {
        const nemo_speech_diar_stream& handle = requireHandle(stream, "Der Sprecherstrom");
        if (out_count == nullptr) {
            throw SpeechLibraryError::invalidArgument("Der Platz für die Zahl der Sprecherintervalle fehlt.");
        }
        if (first < 0 || capacity < 0 || (capacity > 0 && segments == nullptr)) {
            throw SpeechLibraryError::invalidArgument("Der Speicher für die Sprecherintervalle ist ungültig.");
        }
        const std::lock_guard<std::mutex> guard(handle.lock);
        const auto& intervals = handle.engine->intervals();
        const int64_t available = static_cast<int64_t>(intervals.size());
        // Pages through the intervals: with 5 available, first 3 and capacity 10 copy 2, first 7
        // copies 0, and capacity 0 only reports the count. out_count then gets the engine's
        // reported total, not the number copied.
        const int64_t copied = std::clamp<int64_t>(available - first, 0, capacity);
        for (int64_t index = 0; index < copied; ++index) {
            const auto& interval = intervals[static_cast<std::size_t>(first + index)];
            // The fourth field is written as 0 for every copied interval.
            segments[index] = {interval.startSeconds, interval.endSeconds, interval.speaker, 0};
        }
        *out_count = handle.engine->reportedCount();
    });
}

void nemo_speech_diar_stream_close(nemo_speech_diar_stream* stream) noexcept {
    if (stream == nullptr) {
        return;
    }
    // Closing takes no lock and does not require a finish first; the stream is traced and deleted
    // directly.
    Trace::record([&] { return streamEvent("stream_close", *stream); });
    delete stream;
}

}  // extern "C"
