/*
 * Fills the library's recognition record for one configuration and keeps every string it points at
 * alive inside the object. The constructor starts from the library defaults, then sets the
 * language, word times and an empty context list. Only a nemotron model with at least one phrase
 * gets a single speech context, which points into the object's own copies of the phrases.
 */
#include "Vocatrix/RecognitionOptions.hpp"

#include <cstddef>

namespace varnelo {

// These checks stop the build when the included header lays the records out differently from these
// sizes and offsets.
static_assert(sizeof(nemo_speech_asr_recognition_options) == 72);
static_assert(offsetof(nemo_speech_asr_recognition_options, language) == 16);
static_assert(offsetof(nemo_speech_asr_recognition_options, word_time_offsets) == 25);
static_assert(offsetof(nemo_speech_asr_recognition_options, speech_contexts) == 40);
static_assert(offsetof(nemo_speech_asr_recognition_options, speech_context_count) == 48);
static_assert(sizeof(nemo_speech_asr_speech_context) == 32);
static_assert(offsetof(nemo_speech_asr_speech_context, phrases) == 8);
static_assert(offsetof(nemo_speech_asr_speech_context, phrase_count) == 16);
static_assert(offsetof(nemo_speech_asr_speech_context, boost) == 24);

RecognitionOptions::RecognitionOptions(const SpeechConfiguration& configuration)
    : language_(configuration.model == SpeechModel::nemotron ? configuration.language : "auto") {
    // Defaults come first so the assignments below override them; every other field keeps the
    // library's value.
    nemo_speech_asr_recognition_options_default(&options_);
    options_.language = language_.c_str();
    options_.word_time_offsets = 1;
    options_.speech_contexts = nullptr;
    options_.speech_context_count = 0;
    if (configuration.model != SpeechModel::nemotron || configuration.phrases.empty()) return;

    // The pointers are taken only after the copy is complete and `phrases_` is not changed
    // afterwards, so each `c_str()` stays valid.
    phrases_ = configuration.phrases;
    for (const std::string& phrase : phrases_) phrasePointers_.push_back(phrase.c_str());
    context_.size = sizeof context_;
    context_.phrases = phrasePointers_.data();
    context_.phrase_count = static_cast<std::int64_t>(phrasePointers_.size());
    context_.boost = configuration.boost;
    options_.speech_contexts = &context_;
    options_.speech_context_count = 1;
}

}  // namespace varnelo
