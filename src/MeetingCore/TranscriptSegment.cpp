/*
 * Converts a TranscriptSegment to and from its JSON object; id and source are coded through
 * encodeJson, the times and text directly.
 */
#include "MeetingCore/TranscriptSegment.hpp"

namespace varnelo {

Json TranscriptSegment::toJson() const {
    Json object = {{"id", encodeJson(id)},
                   {"startSeconds", startSeconds},
                   {"endSeconds", endSeconds},
                   {"source", encodeJson(source)},
                   {"text", text}};
    // speakerID goes through putOptional and is the only key that fromJson reads with optionalKey.
    putOptional(object, "speakerID", speakerID);
    return object;
}

// The braces follow the struct's field order id, startSeconds, endSeconds, source, speakerID,
// text; reordering either side would put values into the wrong fields.
TranscriptSegment TranscriptSegment::fromJson(const Json& json) {
    return {requireKey<Uuid>(json, "id"),
            requireKey<double>(json, "startSeconds"),
            requireKey<double>(json, "endSeconds"),
            requireKey<AudioSource>(json, "source"),
            optionalKey<std::string>(json, "speakerID"),
            requireKey<std::string>(json, "text")};
}

}  // namespace varnelo
