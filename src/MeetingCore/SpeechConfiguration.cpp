/*
 * Cleans, loads, stores and serialises speech settings. validated checks the language, the boost
 * and the raw phrase count, then rebuilds the phrases through distinctPhrases.
 * addingMeetingPhrases, forSession, loadDefaults and saveAsDefaults each pass their configuration
 * through validated before returning or writing it. The boost is written as a shortest decimal and
 * is read back only within float range.
 */
#include "MeetingCore/SpeechConfiguration.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

namespace varnelo {
namespace {

MeetingError outOfRange() {
    return MeetingError::invalidData("Bitte Deutsch oder Automatisch, Stärke 1–3 und höchstens 100 Begriffe wählen.");
}

// Trimmed phrases in order, blanks dropped, and of those equal after lower-casing only the
// first; `known` holds the lower-cased forms already taken and gains the new ones.
std::vector<std::string> distinctPhrases(const std::vector<std::string>& phrases, std::set<std::string>& known) {
    std::vector<std::string> kept;
    for (const std::string& phrase : phrases) {
        std::string trimmed = UnicodeText::trimmed(phrase);
        if (UnicodeText::characterCount(trimmed) > SpeechConfiguration::maximumPhraseCharacters ||
            UnicodeText::containsControlCharacter(trimmed)) {
            throw MeetingError::invalidData("Ein Begriff darf maximal 100 Zeichen und keine Steuerzeichen enthalten.");
        }
        // The second member of insert's result is false for a lower-cased form already known, so
        // "Team" after "team" is dropped and the first spelling stays; blanks are length-checked
        // before being skipped.
        if (!trimmed.empty() && known.insert(UnicodeText::lowercased(trimmed)).second) {
            kept.push_back(std::move(trimmed));
        }
    }
    return kept;
}

double shortestDecimal(float value) {
    char text[32];
    // to_chars without a format writes the shortest text that reads back to the same float, so
    // 1.1f gives "1.1"; strtod then yields the double 1.1 rather than 1.100000023841858.
    const auto written = std::to_chars(std::begin(text), std::end(text), value);
    return std::strtod(std::string(text, written.ptr).c_str(), nullptr);
}

}  // namespace

SpeechConfiguration SpeechConfiguration::validated() const {
    if (std::find(languages.begin(), languages.end(), language) == languages.end()) throw outOfRange();
    // The range test is negated so that a NaN boost, which fails every comparison, is rejected as
    // well.
    if (!(boost >= minimumBoost && boost <= maximumBoost)) throw outOfRange();
    // Phrases are counted before cleaning, so 101 entries fail even if repeats would leave fewer.
    if (phrases.size() > maximumPhrases) throw outOfRange();
    std::set<std::string> known;
    return {model, language, distinctPhrases(phrases, known), boost};
}

SpeechConfiguration SpeechConfiguration::addingMeetingPhrases(const std::vector<std::string>& meetingPhrases) const {
    SpeechConfiguration joined = validated();
    // A throwaway configuration with fixed valid settings applies the length, control-character
    // and 100-entry rules to the meeting's phrases alone.
    const SpeechConfiguration meeting =
        SpeechConfiguration{SpeechModel::nemotron, "de-DE", meetingPhrases, standardBoost}.validated();
    std::set<std::string> known;
    // known is seeded with the base phrases, so a meeting phrase that matches one
    // case-insensitively is not added twice.
    for (const std::string& phrase : joined.phrases) known.insert(UnicodeText::lowercased(phrase));
    for (std::string& addition : distinctPhrases(meeting.phrases, known)) joined.phrases.push_back(std::move(addition));
    // This final validation enforces the cap on the joined list: 60 base phrases plus 50 new ones
    // give 110 and throw.
    return joined.validated();
}

const SpeechConfiguration& SpeechConfiguration::legacy() {
    static const SpeechConfiguration configuration{SpeechModel::parakeet, "auto", {}, standardBoost};
    return configuration;
}

SpeechConfiguration SpeechConfiguration::initialDefaults() {
    return {SpeechModel::nemotron, "de-DE", {}, standardBoost};
}

std::filesystem::path SpeechConfiguration::sessionURL(const Uuid& meetingID, const std::filesystem::path& root) {
    return meetingFolder(root, meetingID) / "speech-configuration.json";
}

SpeechConfiguration SpeechConfiguration::forSession(const Uuid& meetingID, const std::filesystem::path& root,
                                                    FileSystem& files) {
    const auto stored = TranscriptStorage::readOptional<SpeechConfiguration>(sessionURL(meetingID, root), files);
    // A stored file and legacy() both go through validated, so a stored file with 101 phrases
    // throws here.
    return stored.value_or(legacy()).validated();
}

std::filesystem::path SpeechConfiguration::defaultsURL(const std::filesystem::path& root) {
    return root / "speech-defaults.json";
}

SpeechConfiguration SpeechConfiguration::loadDefaults(const std::filesystem::path& root, FileSystem& files) {
    const auto stored = TranscriptStorage::readOptional<SpeechConfiguration>(defaultsURL(root), files);
    return stored.value_or(initialDefaults()).validated();
}

SpeechConfiguration SpeechConfiguration::saveAsDefaults(const std::filesystem::path& root, FileSystem& files) const {
    const SpeechConfiguration checked = validated();
    TranscriptStorage::save(checked, defaultsURL(root), files);
    return checked;
}

Json SpeechConfiguration::toJson() const {
    return {{"model", encodeJson(model)},
            {"language", language},
            {"phrases", encodeJson(phrases)},
            {"boost", shortestDecimal(boost)}};
}

SpeechConfiguration SpeechConfiguration::fromJson(const Json& json) {
    const auto boost = requireKey<double>(json, "boost");
    // The check comes before the cast, because converting a double beyond float range to float is
    // undefined behaviour.
    if (std::fabs(boost) > std::numeric_limits<float>::max()) {
        throw JsonCodingError::reading("ist keine Zahl im Bereich einfacher Genauigkeit.").atKey("boost");
    }
    return {requireKey<SpeechModel>(json, "model"), requireKey<std::string>(json, "language"),
            requireKey<std::vector<std::string>>(json, "phrases"), static_cast<float>(boost)};
}

}  // namespace varnelo
