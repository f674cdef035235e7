/*
 * Validates a caller's recognition options record and copies what the library needs into a
 * RecognitionRequest. from() checks the record's size and reserved fields, the word-time flag, and
 * the context count and pointer, then the language and each speech context, and throws invalid
 * argument at the first problem. defaults() produces the zeroed record with its size and the
 * language "auto", which from() accepts.
 */
#include "speechlib/RecognitionRequest.hpp"

#include "speechlib/RecordChecks.hpp"

#include <cmath>
#include <cstring>
#include <string_view>

namespace varnelo::speech {

namespace {

constexpr std::string_view optionsName = "Der Datensatz der Erkennungsoptionen";
constexpr std::string_view contextName = "Der Sprachkontext";
// Limits on counts and lengths. longestLanguage and longestPhrase also bound how far strnlen reads
// into caller strings.
constexpr std::int64_t mostContexts = 16;
constexpr std::int64_t mostPhrases = 10000;
constexpr std::size_t longestLanguage = 35;
constexpr std::size_t longestPhrase = 4096;

// "auto" or a language tag: letters, digits and hyphens.
std::string checkedLanguage(const char* language) {
    // A null language means "auto"; an empty string fails below.
    if (language == nullptr) {
        return "auto";
    }
    // Reading at most one byte past the limit is enough to detect a string that is too long: a
    // 36-character tag gives length 36 and fails.
    const std::size_t length = ::strnlen(language, longestLanguage + 1);
    const std::string_view text(language, length);
    const bool wellFormed = length > 0 && length <= longestLanguage &&
                            text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-") ==
                                std::string_view::npos;
    if (!wellFormed) {
        throw SpeechLibraryError::invalidArgument("Die Sprache der Erkennung ist keine gültige Sprachangabe.");
    }
    return std::string(text);
}

void checkOptionsReserved(const nemo_speech_asr_recognition_options& options) {
    // Each reserved field is reported with its byte offset in the record, so the caller can find
    // where the stray value was written.
    checkReservedZero(options.reserved0 == 0, optionsName, offsetof(nemo_speech_asr_recognition_options, reserved0));
    checkReservedZero(options.reserved1 == 0, optionsName, offsetof(nemo_speech_asr_recognition_options, reserved1));
    checkReservedZero(allZero(options.reserved2), optionsName, offsetof(nemo_speech_asr_recognition_options, reserved2));
    checkReservedZero(options.reserved3 == 0, optionsName, offsetof(nemo_speech_asr_recognition_options, reserved3));
    checkReservedZero(allZero(options.reserved4), optionsName, offsetof(nemo_speech_asr_recognition_options, reserved4));
}

void addContext(const nemo_speech_asr_speech_context* given, RecognitionRequest& request) {
    const nemo_speech_asr_speech_context& context = checkedRecord(given, contextName);
    // The count and the pointer are checked before any phrase is read.
    if (context.phrase_count < 0 || context.phrase_count > mostPhrases) {
        throw SpeechLibraryError::invalidArgument("Der Sprachkontext darf 0 bis " + std::to_string(mostPhrases) +
                                                  " Begriffe haben.");
    }
    if (context.phrase_count > 0 && context.phrases == nullptr) {
        throw SpeechLibraryError::invalidArgument("Die Begriffe des Sprachkontexts fehlen.");
    }
    // NaN and infinities fail isfinite; zero is allowed.
    if (!std::isfinite(context.boost) || context.boost < 0.0f) {
        throw SpeechLibraryError::invalidArgument("Die Stärke des Sprachkontexts muss endlich und nicht negativ sein.");
    }
    for (std::int64_t index = 0; index < context.phrase_count; ++index) {
        const char* phrase = context.phrases[index];
        if (phrase == nullptr) {
            throw SpeechLibraryError::invalidArgument("Ein Begriff des Sprachkontexts fehlt.");
        }
        const std::size_t length = ::strnlen(phrase, longestPhrase + 1);
        if (length > longestPhrase) {
            throw SpeechLibraryError::invalidArgument("Ein Begriff des Sprachkontexts ist zu lang.");
        }
        // Copies the phrase with its measured length, so the request holds no pointer into caller
        // memory.
        request.phrases.emplace_back(phrase, length);
    }
    // Only the first context's boost is kept. Later contexts add their phrases, and their boost is
    // checked but not stored.
    if (!request.boost) {
        request.boost = context.boost;
    }
}

}  // namespace

RecognitionRequest RecognitionRequest::from(const nemo_speech_asr_recognition_options* given) {
    const nemo_speech_asr_recognition_options& options = checkedRecord(given, optionsName);
    checkOptionsReserved(options);
    // Values above 1 fail; exactly 1 turns word times on below.
    if (options.word_time_offsets > 1) {
        throw SpeechLibraryError::invalidArgument("Die Angabe der Wortzeiten (Byte 25) muss 0 oder 1 sein.");
    }
    if (options.speech_context_count < 0 || options.speech_context_count > mostContexts) {
        throw SpeechLibraryError::invalidArgument("Es sind 0 bis " + std::to_string(mostContexts) +
                                                  " Sprachkontexte erlaubt.");
    }
    if (options.speech_context_count > 0 && options.speech_contexts == nullptr) {
        throw SpeechLibraryError::invalidArgument("Die Sprachkontexte fehlen.");
    }
    RecognitionRequest request;
    request.language = checkedLanguage(options.language);
    request.wordTimes = options.word_time_offsets == 1;
    // Records the caller's count even for contexts that have no phrases.
    request.contextCount = options.speech_context_count;
    for (std::int64_t index = 0; index < options.speech_context_count; ++index) {
        addContext(&options.speech_contexts[index], request);
    }
    return request;
}

nemo_speech_asr_recognition_options RecognitionRequest::defaults() {
    nemo_speech_asr_recognition_options options;
    // memset zeroes every reserved field and the padding, so the record passes
    // checkOptionsReserved as it is.
    std::memset(&options, 0, sizeof options);
    options.size = sizeof options;
    // Points at a string literal, which stays valid for the program's lifetime.
    options.language = "auto";
    return options;
}

}  // namespace varnelo::speech
