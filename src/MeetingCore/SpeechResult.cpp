/*
 * Checks a recogniser's result against the window it was made for, and converts results to and
 * from JSON. validate delegates to isAcceptable, which returns false at the first broken rule, so
 * every failure throws the same invalidData error. All time checks share one TimeSpan built from
 * the window's bounds widened by fixed tolerances.
 */
#include "MeetingCore/SpeechResult.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include <cmath>
#include <unordered_set>
#include <utility>

namespace varnelo {
namespace {

// Example: a window from 30 s to 60 s accepts times from 29.9 s up to 60.5 s.
constexpr double toleranceBeforeSeconds = 0.1;
constexpr double toleranceAfterSeconds = 0.5;

struct TimeSpan {
    double lower;
    double upper;

    // Finite, in order, and inside the span (both bounds inclusive).
    bool holds(double start, double end) const {
        // Because start <= end is allowed, zero-length entries such as a word from 42.0 to 42.0
        // pass.
        return std::isfinite(start) && std::isfinite(end) && start >= lower && end <= upper && start <= end;
    }
};

bool isUsableText(const std::string& text) {
    if (text.empty()) return false;
    // A text never has more characters than bytes, so only long texts need counting.
    return text.size() <= SpeechResult::maximumTextCharacters ||
           UnicodeText::characterCount(text) <= SpeechResult::maximumTextCharacters;
}

bool hasUniqueIDs(const std::vector<TranscriptSegment>& segments) {
    std::unordered_set<Uuid> ids;
    ids.reserve(segments.size());
    for (const auto& segment : segments) {
        // The second member of insert's result is false when this id was already seen.
        if (!ids.insert(segment.id).second) return false;
    }
    return true;
}

bool isAcceptable(const SpeechResult& result, const TranscriptionWindow& window) {
    if (result.version != 1 && result.version != 2) return false;
    if (result.windowID != window.id()) return false;
    // Sizes are checked before the per-entry loops, so an oversized result is refused without
    // walking its entries.
    if (result.words.size() > SpeechResult::maximumEntries || result.segments.size() > SpeechResult::maximumEntries) {
        return false;
    }
    if (!hasUniqueIDs(result.segments)) return false;
    const TimeSpan span{window.startSeconds() - toleranceBeforeSeconds, window.endSeconds() + toleranceAfterSeconds};
    for (const auto& segment : result.segments) {
        if (segment.source != window.source || !isUsableText(segment.text) ||
            !span.holds(segment.startSeconds, segment.endSeconds)) {
            return false;
        }
    }
    // Words are tested for their times alone; track and text are checked only on segments.
    for (const auto& word : result.words) {
        if (!span.holds(word.startSeconds, word.endSeconds)) return false;
    }
    return true;
}

}  // namespace

SpeechResult::SpeechResult(std::string window, std::vector<TranscriptSegment> recognisedSegments,
                           std::vector<TranscriptWord> recognisedWords, std::int64_t resultVersion)
    : version(resultVersion),
      windowID(std::move(window)),
      segments(std::move(recognisedSegments)),
      words(std::move(recognisedWords)) {}

void SpeechResult::validate(const TranscriptionWindow& window) const {
    if (!isAcceptable(*this, window)) {
        throw MeetingError::invalidData("Ungültige Zeitmarken oder Textsegmente vom Sprachmodell.");
    }
}

Json SpeechResult::toJson() const {
    return {{"version", version},
            {"windowID", windowID},
            {"segments", encodeJson(segments)},
            {"words", encodeJson(words)}};
}

SpeechResult SpeechResult::fromJson(const Json& json) {
    return {requireKey<std::string>(json, "windowID"), requireKey<std::vector<TranscriptSegment>>(json, "segments"),
            requireKey<std::vector<TranscriptWord>>(json, "words"), requireKey<std::int64_t>(json, "version")};
}

}  // namespace varnelo
