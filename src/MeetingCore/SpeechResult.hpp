#pragma once

#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/TranscriptSegment.hpp"
#include "MeetingCore/TranscriptWord.hpp"
#include "MeetingCore/TranscriptionWindow.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace varnelo {

// What the speech worker recognised in one transcription window. Its JSON text is the result
// of the window's "transcribe" job; the job history keeps earlier results of the same job.
struct SpeechResult {
    // Version 2 results come with a diarized microphone track; 1 is still read.
    static constexpr std::int64_t currentVersion = 2;
    // The most segments, and the most words, one window may carry.
    static constexpr std::size_t maximumEntries = 20'000;
    // The longest segment text, in characters.
    static constexpr std::size_t maximumTextCharacters = 20'000;

    std::int64_t version = currentVersion;
    // The window's id, which is also the job's id.
    std::string windowID;
    // In the order the worker formed them; each on the window's track. Their speaker IDs are
    // kept as recognised but the transcript takes speakers from the diarization instead.
    std::vector<TranscriptSegment> segments;
    std::vector<TranscriptWord> words;

    SpeechResult(std::string window, std::vector<TranscriptSegment> recognisedSegments,
                 std::vector<TranscriptWord> recognisedWords, std::int64_t resultVersion = currentVersion);

    // Accepts a result for `window` only when its version is 1 or 2, it names the window, it
    // holds at most 20,000 segments and 20,000 words, its segment ids are unique, every segment
    // lies on the window's track with a non-empty text of at most 20,000 characters, and every
    // segment and word has finite times, start not after end, within the window's span widened
    // by 0.1 s before and 0.5 s after. Otherwise throws MeetingError invalidData "Ungültige
    // Zeitmarken oder Textsegmente vom Sprachmodell." (the same text for every rule).
    void validate(const TranscriptionWindow& window) const;

    Json toJson() const;
    static SpeechResult fromJson(const Json& json);
};

}  // namespace varnelo
