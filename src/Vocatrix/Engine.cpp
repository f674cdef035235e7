/*
 * Turns a transcription window into timed words and segments, and hands diarization on to
 * MeetingDiarization. Transcribe joins the chunks' samples and records each chunk's offset in a
 * WordTimeline. It skips windows that are all zero, and otherwise loads the session's recogniser
 * through prepare. Recognize maps each word's library times back to recording time through that
 * timeline.
 */
#include "Vocatrix/Engine.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/ModelCatalog.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/UnicodeText.hpp"
#include "Vocatrix/LibraryRecords.hpp"
#include "Vocatrix/LibraryStatus.hpp"
#include "Vocatrix/RecognitionOptions.hpp"
#include "Vocatrix/SegmentBuilder.hpp"

#include <algorithm>

namespace varnelo {

namespace {

// The catalog's file for `id` in the models folder, after checking its size and digest.
std::filesystem::path verifiedModel(std::string_view id, const std::filesystem::path& models) {
    // Verification throws before any path is returned, so a model that fails the check is never
    // loaded.
    ModelCatalog::verify(id, models);
    return models / ModelCatalog::model(id)->filename;
}

double seconds(std::int32_t milliseconds) {
    return static_cast<double>(milliseconds) / 1000.0;
}

}  // namespace

// Members initialise in declaration order, so diarModel_ already holds the diarizer when
// diarization_ receives its pointer.
Engine::Engine(const std::filesystem::path& root, const std::filesystem::path& models)
    : diarModel_(LibraryRecords::createDiarizer(verifiedModel(ModelCatalog::diarizationID, models))),
      root_(root),
      models_(models),
      diarization_(diarModel_.get(), root) {}

void Engine::prepare(const SpeechConfiguration& configuration) {
    if (loadedModel_ == configuration.model) return;
    // The old recogniser is released before the new one is created, and loadedModel_ is cleared
    // with it, so a failed load leaves none loaded and the next call tries again.
    recognizer_.reset();
    loadedModel_.reset();
    recognizer_ = LibraryRecords::createRecognizer(verifiedModel(catalogID(configuration.model), models_));
    // The model is recorded only after creation succeeded.
    loadedModel_ = configuration.model;
}

SpeechResult Engine::transcribe(const TranscriptionWindow& window) {
    if (window.chunks.empty() || window.chunks.size() > mostChunks) {
        throw MeetingError::invalidData("Ungültiges Fenster.");
    }
    WordTimeline timeline;
    std::vector<float> samples;
    for (const AudioChunk& chunk : window.chunks) {
        // Each chunk's offset is the number of samples gathered before it: a first chunk of 32000
        // samples puts the second at 32000.
        timeline.append(chunk, std::ssize(samples));
        const std::vector<float> chunkSamples = TranscriptStorage::samples(chunk, root_);
        samples.insert(samples.end(), chunkSamples.begin(), chunkSamples.end());
    }
    // Digital silence never reaches the recogniser (which might invent words in it).
    if (std::all_of(samples.begin(), samples.end(), [](float sample) { return sample == 0.0f; })) {
        return SpeechResult(window.id(), {}, {});
    }
    // The configuration is read only after the silence check, so a silent window never loads a
    // recogniser.
    const SpeechConfiguration configuration = SpeechConfiguration::forSession(window.sessionID, root_);
    prepare(configuration);
    return recognize(window, configuration, samples, timeline);
}

SpeechResult Engine::recognize(const TranscriptionWindow& window, const SpeechConfiguration& configuration,
                               const std::vector<float>& samples, const WordTimeline& timeline) {
    const RecognitionOptions options(configuration);
    nemo_speech_asr_result* recognized = nullptr;
    LibraryStatus::check(nemo_speech_asr_recognize_f32(recognizer_.get(), options.record(), samples.data(),
                                                       std::ssize(samples), AudioChunk::requiredSampleRate,
                                                       &recognized));
    const RecognitionResultHandle result(recognized);
    if (!result) throw MeetingError::invalidData("Spracherkennung lieferte kein Ergebnis.");
    // A negative count runs the loop zero times.
    const std::int64_t count = nemo_speech_asr_result_word_count(result.get(), 0);
    if (count > mostWords) throw MeetingError::invalidData("Sprachergebnis überschreitet die erlaubte Größe.");

    std::vector<TranscriptWord> words;
    SegmentBuilder segments(window.source);
    for (std::int64_t index = 0; index < count; ++index) {
        const char* text = nemo_speech_asr_result_word_text(result.get(), 0, index);
        if (text == nullptr) continue;
        // Library times are milliseconds within the joined samples: 1500 becomes 1.5 seconds,
        // which the timeline then places in the recording.
        const double start = timeline.recordingTime(seconds(nemo_speech_asr_result_word_start_time(result.get(), 0, index)));
        const double end = timeline.recordingTime(seconds(nemo_speech_asr_result_word_end_time(result.get(), 0, index)));
        words.push_back(TranscriptWord{UnicodeText::wellFormed(text), start, end});
        segments.add(words.back());
    }
    // A transcript without any timed words is refused rather than silently returned empty.
    if (words.empty()) {
        const char* transcript = nemo_speech_asr_result_transcript(result.get(), 0);
        if (transcript != nullptr && !UnicodeText::isBlank(transcript)) {
            throw MeetingError::invalidData("Erkennung lieferte Text ohne verwertbare Zeitmarken.");
        }
    }
    SpeechResult speech(window.id(), segments.finish(), std::move(words));
    // The result is checked against the window before it is returned.
    speech.validate(window);
    return speech;
}

void Engine::diarize(const Uuid& session, double until) {
    diarization_.diarize(session, until);
}

void Engine::finish() {
    diarization_.finish();
}

void Engine::recoverUnfinished(const std::function<void(const std::string&)>& meetingFailed) {
    diarization_.recoverUnfinished(meetingFailed);
}

void Engine::resetDiarization() {
    diarization_.reset();
}

}  // namespace varnelo
