/*
 * Decides whether a meeting's speaker assignment is still pending, and what each segment shows as
 * its speaker. speakerLabel relies on microphoneDiarized for segments without a speaker. It uses
 * the user's names only while the edits' generation equals the diarization's, and otherwise
 * defaultSpeakerLabel, which recognises "mic:" IDs followed by a decimal number.
 */
#include "MeetingCore/TranscriptDocument.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace varnelo {
namespace {

constexpr std::string_view microphonePrefix = "mic:";

// An optional sign and one or more decimal digits within 64 bits, nothing else.
std::optional<std::int64_t> decimalInteger(std::string_view text) {
    // The sign is read from the original text, while `digits` drops it. "+" alone leaves no digits
    // and "--5" leaves "-5", which is not all digits; both give no value.
    const bool negative = !text.empty() && text.front() == '-';
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // from_chars reads the minus sign itself (it is needed for the lowest value) but no plus.
    const std::string_view number = negative ? text : digits;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // An out-of-range number such as "9223372036854775808" gives no value, so the ID falls back to
    // the plain "Sprecher " label.
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

}  // namespace

bool TranscriptDocument::diarizationPending() const {
    // An unfinished diarization counts as pending before anything else is checked. A meeting with
    // only microphone speech, no diarization and no version-2 requirement is not pending.
    if (diarization && !diarization->finished) return true;
    if (requiresMicrophoneDiarization && (!diarization || diarization->version != 2)) return true;
    const bool meetingSpeech = std::any_of(rawSegments.begin(), rawSegments.end(), [](const TranscriptSegment& segment) {
        return segment.source == AudioSource::meeting;
    });
    return meetingSpeech && !diarization;
}

bool TranscriptDocument::microphoneDiarized() const {
    return requiresMicrophoneDiarization || (diarization && diarization->version == 2);
}

std::string TranscriptDocument::speakerLabel(const TranscriptSegment& segment) const {
    if (!segment.speakerID) {
        if (segment.source == AudioSource::meeting) return "Meeting-Ton";
        return microphoneDiarized() ? "Mikrofon · unklar" : "Ich · Mikrofon";
    }
    // With no diarization, the current generation is absent. Names then apply only to edits that
    // have no generation either.
    const std::optional<Uuid> currentGeneration =
        diarization ? std::optional<Uuid>(diarization->generation) : std::nullopt;
    if (edits.speakerGeneration == currentGeneration) {
        const auto name = edits.speakerNames.find(*segment.speakerID);
        if (name != edits.speakerNames.end()) return name->second;
    }
    return defaultSpeakerLabel(*segment.speakerID);
}

std::string TranscriptDocument::defaultSpeakerLabel(std::string_view speakerID) {
    if (speakerID.starts_with(microphonePrefix)) {
        if (const auto number = decimalInteger(speakerID.substr(microphonePrefix.size()))) {
            // "mic:+3" gives "Sprecher 3 · Mikrofon" and "mic:-3" gives "Sprecher -3 · Mikrofon".
            return "Sprecher " + std::to_string(*number) + " · Mikrofon";
        }
    }
    // Any other ID, "mic:a" for example, gives "Sprecher mic:a".
    return "Sprecher " + std::string(speakerID);
}

}  // namespace varnelo
