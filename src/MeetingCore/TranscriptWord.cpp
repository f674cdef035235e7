/*
 * Converts a TranscriptWord to and from a JSON object with the keys text, startSeconds and
 * endSeconds.
 */
#include "MeetingCore/TranscriptWord.hpp"

namespace varnelo {

Json TranscriptWord::toJson() const {
    return {{"text", text}, {"startSeconds", startSeconds}, {"endSeconds", endSeconds}};
}

// All three keys are required; the braces follow the field order text, start, end.
TranscriptWord TranscriptWord::fromJson(const Json& json) {
    return {requireKey<std::string>(json, "text"), requireKey<double>(json, "startSeconds"),
            requireKey<double>(json, "endSeconds")};
}

}  // namespace varnelo
