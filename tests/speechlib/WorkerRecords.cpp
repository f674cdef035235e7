/*
 * Builds the speech library's creation and option records byte by byte in ByteRecord buffers and
 * wraps its C calls, so tests get owning handles and plain value records. Creation records point
 * into sibling buffers and strings of the same holder object, so a holder must stay in place and
 * alive for the call it feeds. recognize copies each word and the transcript of alternative 0 into
 * a Recognition and destroys the library result before returning. Failing create and open calls
 * become std::runtime_error carrying the library's last-error text.
 */
#include "WorkerRecords.hpp"

#include <fstream>
#include <stdexcept>

namespace varnelo::test {

namespace {

// The last-error call may return null; the fixed text keeps the thrown message readable and avoids
// building a std::string from null.
std::string lastError() {
    const char* text = nemo_speech_asr_last_error();
    return text == nullptr ? std::string("(no error text)") : std::string(text);
}

}  // namespace

// Each block begins with its own byte size (16, 24, 80), and pointers chain them: the model block
// points at the path member, and the creation record points at the device and model blocks, so all
// of them must stay where they are while the record is in use.
RecognizerCreation::RecognizerCreation(const std::string& modelPath) : path(modelPath) {
    device.put<std::int64_t>(0, 16);
    device.put<std::int32_t>(8, -1);
    model.put<std::int64_t>(0, 24);
    model.putPointer(8, path.c_str());
    creation.put<std::int64_t>(0, 80);
    creation.putPointer(8, device.bytes());
    creation.putPointer(16, model.bytes());
}

// Unlike the recognizer, this is a single block: its size at offset 0 and a pointer to the path
// member at offset 8, valid only while this object lives.
DiarizerCreation::DiarizerCreation(const std::string& modelPath) : path(modelPath) {
    creation.put<std::int64_t>(0, 56);
    creation.putPointer(8, path.c_str());
    creation.put<std::int32_t>(16, -1);
    creation.put<std::int32_t>(40, -1);
}

// Starts from the library's defaults, then sets the language pointer and byte 25 to 1 (reported as
// wordTimes true). With no phrases, the context pointer at 40 is null and the count at 48 is 0,
// and boost is unused; otherwise a 32-byte context block holds its size, the pointer array, the
// phrase count and the boost. For example, {"Varnelo", "Brevalor"} with 2.5 gives a count of 2 at
// offset 16 and 2.5 at offset 24, and the options carry one context.
RecognitionOptions::RecognitionOptions(const std::string& language_, std::vector<std::string> phrases_, float boost)
    : language(language_), phrases(std::move(phrases_)) {
    nemo_speech_asr_recognition_options_default(options.as<nemo_speech_asr_recognition_options>());
    options.putPointer(16, language.c_str());
    options.put<std::uint8_t>(25, 1);
    if (phrases.empty()) {
        options.putPointer(40, nullptr);
        options.put<std::int64_t>(48, 0);
        return;
    }
    for (const std::string& phrase : phrases) {
        // The pointers are taken after phrases_ was moved into the member, so they refer to
        // strings this object owns; they stay valid as long as the phrases vector is left
        // unchanged.
        phrasePointers.push_back(phrase.c_str());
    }
    context.put<std::int64_t>(0, 32);
    context.putPointer(8, phrasePointers.data());
    context.put<std::int64_t>(16, static_cast<std::int64_t>(phrasePointers.size()));
    context.put<float>(24, boost);
    options.putPointer(40, context.bytes());
    options.put<std::int64_t>(48, 1);
}

// The creation record lives only for the create call; from then on the handle is owned by the
// unique_ptr, which calls nemo_speech_asr_destroy.
Recognizer createRecognizer(const std::filesystem::path& model) {
    RecognizerCreation creation(model.string());
    nemo_speech_asr* handle = nullptr;
    if (nemo_speech_asr_create(creation.record(), &handle) != NEMO_SPEECH_OK) {
        throw std::runtime_error(lastError());
    }
    return Recognizer(handle, &nemo_speech_asr_destroy);
}

Diarizer createDiarizer(const std::filesystem::path& model) {
    DiarizerCreation creation(model.string());
    nemo_speech_diar* handle = nullptr;
    if (nemo_speech_diar_create(creation.record(), &handle) != NEMO_SPEECH_OK) {
        throw std::runtime_error(lastError());
    }
    return Diarizer(handle, &nemo_speech_diar_destroy);
}

DiarizationStream openStream(nemo_speech_diar* diarizer) {
    nemo_speech_diar_stream* stream = nullptr;
    // A success status with a null stream also counts as a failure, so the returned handle is
    // never null.
    if (nemo_speech_diar_stream_open(diarizer, &stream) != NEMO_SPEECH_OK || stream == nullptr) {
        throw std::runtime_error(lastError());
    }
    return DiarizationStream(stream, &nemo_speech_diar_stream_close);
}

std::filesystem::path writeStandinModel(const std::filesystem::path& path, const std::string& lines) {
    // Binary mode writes "\r\n" in a script to the file as given; the temporary stream is flushed
    // and closed at the end of the statement, before the path is returned.
    std::ofstream(path, std::ios::binary) << "NEMO-STANDIN 1\n" << lines;
    return path;
}

// Always passes a rate of 16000; on failure only status and error are filled, and a success with a
// null result gives hasResult false and no transcript.
Recognition recognize(nemo_speech_asr* recognizer, std::span<const float> samples, const RecognitionOptions& options) {
    Recognition recognition;
    nemo_speech_asr_result* result = nullptr;
    recognition.status = nemo_speech_asr_recognize_f32(recognizer, options.record(), samples.data(),
                                                       static_cast<std::int64_t>(samples.size()), 16000, &result);
    if (recognition.status != NEMO_SPEECH_OK) {
        recognition.error = lastError();
        return recognition;
    }
    recognition.hasResult = result != nullptr;
    if (result == nullptr) {
        return recognition;
    }
    // Only alternative 0 is read, one word index at a time up to the reported count.
    const std::int64_t count = nemo_speech_asr_result_word_count(result, 0);
    for (std::int64_t index = 0; index < count; ++index) {
        const char* text = nemo_speech_asr_result_word_text(result, 0, index);
        // A null word text stays std::nullopt, so tests can tell it from an empty string.
        recognition.words.push_back({text == nullptr ? std::nullopt : std::optional<std::string>(text),
                                     nemo_speech_asr_result_word_start_time(result, 0, index),
                                     nemo_speech_asr_result_word_end_time(result, 0, index)});
    }
    const char* transcript = nemo_speech_asr_result_transcript(result, 0);
    recognition.transcript = transcript == nullptr ? std::nullopt : std::optional<std::string>(transcript);
    nemo_speech_asr_result_destroy(result);
    return recognition;
}

// Two-pass query: first a null array with capacity 0 to learn the count, then an array of that
// size; if the second call reports fewer intervals, the vector is shrunk to that number, and it is
// never grown.
std::vector<nemo_speech_diar_segment> intervalsOf(const nemo_speech_diar_stream* stream) {
    std::int64_t count = 0;
    if (nemo_speech_diar_segments(stream, 0, nullptr, 0, &count) != NEMO_SPEECH_OK) {
        throw std::runtime_error(lastError());
    }
    std::vector<nemo_speech_diar_segment> intervals(static_cast<std::size_t>(count));
    if (nemo_speech_diar_segments(stream, 0, intervals.data(), count, &count) != NEMO_SPEECH_OK) {
        throw std::runtime_error(lastError());
    }
    intervals.resize(std::min(intervals.size(), static_cast<std::size_t>(count)));
    return intervals;
}

}  // namespace varnelo::test
