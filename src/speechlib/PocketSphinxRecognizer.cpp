/*
 * Wraps one PocketSphinx decoder as a Recognizer. The constructor checks that the three model
 * paths exist, configures the decoder for 16 kHz without silence or noise removal, and owns it
 * through a deleter that calls ps_free. recognize() turns the float samples into dithered 16-bit
 * samples and decodes them as one complete utterance. collectWords() then turns the segments into
 * words with millisecond times, skipping fillers and stripping pronunciation suffixes.
 */
#include "speechlib/PocketSphinxRecognizer.hpp"

#include "speechlib/ModelFile.hpp"
#include "speechlib/SpeechLibraryError.hpp"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string_view>
#include <system_error>

namespace varnelo::speech {

namespace {

// PocketSphinx reports in frames of 10 ms.
constexpr std::int64_t millisecondsPerFrame = 10;

// Its logging goes to standard error unless switched off, which it is once per process:
// the library never writes to the caller's output.
void silenceEngineLog() {
    // call_once switches the log off exactly once, even when recognizers are built on several
    // threads at the same time.
    static std::once_flag once;
    std::call_once(once, [] { err_set_logfp(nullptr); });
}

void requireExisting(const std::filesystem::path& path, std::string_view what) {
    std::error_code error;
    // The error_code overload keeps filesystem errors from throwing, so a path that cannot be
    // checked is reported as missing.
    if (!std::filesystem::exists(path, error)) {
        throw SpeechLibraryError::model(std::string(what) + " „" + path.string() + "“ fehlt.");
    }
}

// Fillers (<s>, </s>, <sil>, [NOISE], ++NOISE++) are no words; "word(2)" names a second
// pronunciation of "word".
std::optional<std::string> spokenWord(std::string_view word) {
    // Any token starting with '<', '[' or '+' is dropped as a filler, and so is an empty one.
    if (word.empty() || word.front() == '<' || word.front() == '[' || word.front() == '+') {
        return std::nullopt;
    }
    const std::size_t variant = word.find('(');
    // Strips the suffix only when the token also ends in ')': "word(2)" becomes "word", while
    // "a(b" stays whole.
    if (variant != std::string_view::npos && word.back() == ')') {
        word = word.substr(0, variant);
    }
    return std::string(word);
}

// Frees the engine's word iterator also when collecting the words fails half way; the
// engine frees it itself once the last word has been passed.
struct WordIterator {
    ps_seg_t* segment;
    // After the last word, ps_seg_next returns null and the loop stores it, so the destructor
    // frees only an iterator left by an early exit such as a throw.
    ~WordIterator() {
        if (segment != nullptr) {
            ps_seg_free(segment);
        }
    }
};

// Converts frames to milliseconds, capped at the int32 maximum: frame 250 gives 2500 ms.
std::int32_t milliseconds(std::int64_t frames) {
    const std::int64_t value = frames * millisecondsPerFrame;
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

PocketSphinxRecognizer::ModelPaths PocketSphinxRecognizer::ModelPaths::from(const ModelFile& file) {
    ModelPaths paths;
    for (const ModelFile::Entry& entry : file.entries()) {
        // Each hmm, lm or dict line replaces one default path. A key given twice keeps its last
        // value, and any other key fails.
        std::filesystem::path* target = entry.key == "hmm"    ? &paths.acousticModel
                                        : entry.key == "lm"   ? &paths.languageModel
                                        : entry.key == "dict" ? &paths.dictionary
                                                              : nullptr;
        if (target == nullptr) {
            file.failUnknownKey(entry);
        }
        if (entry.value.empty()) {
            file.failAt(entry, "„" + entry.key + "“ braucht einen Pfad");
        }
        *target = file.resolve(entry.value);
    }
    return paths;
}

void PocketSphinxRecognizer::DecoderDeleter::operator()(ps_decoder_s* decoder) const { ps_free(decoder); }

PocketSphinxRecognizer::PocketSphinxRecognizer(const ModelPaths& paths) {
    silenceEngineLog();
    requireExisting(paths.acousticModel, "Akustikmodell");
    requireExisting(paths.languageModel, "Sprachmodell");
    requireExisting(paths.dictionary, "Aussprachewörterbuch");
    const std::string acousticModel = paths.acousticModel.string();
    const std::string languageModel = paths.languageModel.string();
    const std::string dictionary = paths.dictionary.string();
    // Silence removal shifts word times by seconds and noise removal costs accuracy here.
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acousticModel.c_str(), "-lm",
                                   languageModel.c_str(), "-dict", dictionary.c_str(), "-remove_silence", "no",
                                   "-remove_noise", "no", "-samprate", "16000", nullptr);
    if (config == nullptr) {
        throw SpeechLibraryError::model("Die Einstellungen der Spracherkennung sind ungültig.");
    }
    // config is freed right after ps_init, whether or not it succeeded, and before the null check
    // can throw.
    decoder_.reset(ps_init(config));
    cmd_ln_free_r(config);
    if (!decoder_) {
        throw SpeechLibraryError::model("Das Spracherkennungsmodell „" + acousticModel +
                                        "“ konnte nicht geladen werden.");
    }
}

PocketSphinxRecognizer::~PocketSphinxRecognizer() = default;

std::vector<std::int16_t> PocketSphinxRecognizer::toDecoderSamples(std::span<const float> samples) {
    std::vector<std::int16_t> converted(samples.size());
    // The seed is reset on each call, so the same input always gives the same samples.
    std::uint32_t state = 0x9E3779B9u;
    for (std::size_t index = 0; index < samples.size(); ++index) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // state % 5 minus 2 gives a dither from -2 to 2. The sample 0.5 becomes lround(16383.5) =
        // 16384 plus that dither.
        const long dither = static_cast<long>(state % 5) - 2;
        const long value = std::lround(samples[index] * 32767.0f) + dither;
        // Clamping keeps the sum within int16: 1.0 with a dither of +2 gives 32769, which is
        // stored as 32767.
        converted[index] = static_cast<std::int16_t>(std::clamp(value, -32768L, 32767L));
    }
    return converted;
}

std::optional<Transcription> PocketSphinxRecognizer::recognize(std::span<const float> samples) {
    // Empty input returns an empty transcription without touching the decoder.
    if (samples.empty()) {
        return Transcription{{}, std::string()};
    }
    const std::vector<std::int16_t> converted = toDecoderSamples(samples);
    // no_search FALSE and full_utt TRUE process all samples at once as one complete utterance
    // between start and end.
    if (ps_start_utt(decoder_.get()) < 0 ||
        ps_process_raw(decoder_.get(), converted.data(), converted.size(), FALSE, TRUE) < 0 ||
        ps_end_utt(decoder_.get()) < 0) {
        throw SpeechLibraryError::engine("Die Spracherkennung ist fehlgeschlagen.");
    }
    return collectWords();
}

Transcription PocketSphinxRecognizer::collectWords() {
    Transcription result{{}, std::string()};
    for (WordIterator words{ps_seg_iter(decoder_.get())}; words.segment != nullptr;
         words.segment = ps_seg_next(words.segment)) {
        std::optional<std::string> word = spokenWord(ps_seg_word(words.segment));
        if (!word) {
            continue;
        }
        int firstFrame = 0;
        int lastFrame = 0;
        ps_seg_frames(words.segment, &firstFrame, &lastFrame);
        if (!result.transcript->empty()) {
            result.transcript->push_back(' ');
        }
        result.transcript->append(*word);
        // The end time lies one frame past the last frame, so a word on frames 10 to 19 spans 100
        // to 200 ms.
        result.words.push_back({std::move(word), milliseconds(firstFrame), milliseconds(std::int64_t{lastFrame} + 1)});
    }
    return result;
}

}  // namespace varnelo::speech
