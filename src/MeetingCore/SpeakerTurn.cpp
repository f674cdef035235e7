/*
 * Converts a turn to and from JSON. The source key is written only when set, and fromJson passes
 * the fields in the constructor's order, source last.
 */
#include "MeetingCore/SpeakerTurn.hpp"

namespace varnelo {

Json SpeakerTurn::toJson() const {
    Json object = {{"speakerID", speakerID}, {"startSeconds", startSeconds}, {"endSeconds", endSeconds}};
    putOptional(object, "source", source);
    return object;
}

SpeakerTurn SpeakerTurn::fromJson(const Json& json) {
    return {requireKey<std::string>(json, "speakerID"), requireKey<double>(json, "startSeconds"),
            requireKey<double>(json, "endSeconds"), optionalKey<AudioSource>(json, "source")};
}

}  // namespace varnelo
