/*
 * Encodes and decodes the user's transcript edits as one JSON object. Both maps are read with
 * requireKey and the generation with optionalKey, which matches putOptional on the writing side.
 */
#include "MeetingCore/TranscriptEdits.hpp"

namespace varnelo {

Json TranscriptEdits::toJson() const {
    Json object = {{"correctedText", encodeJson(correctedText)}, {"speakerNames", encodeJson(speakerNames)}};
    putOptional(object, "speakerGeneration", speakerGeneration);
    return object;
}

TranscriptEdits TranscriptEdits::fromJson(const Json& json) {
    return {requireKey<std::map<std::string, std::string>>(json, "correctedText"),
            requireKey<std::map<std::string, std::string>>(json, "speakerNames"),
            optionalKey<Uuid>(json, "speakerGeneration")};
}

}  // namespace varnelo
