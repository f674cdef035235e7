/*
 * Converts an evidence bullet to and from JSON. Text, source segment IDs and quote are always
 * written, while owner and due date go through the optional-key helpers.
 */
#include "MeetingCore/EvidenceBullet.hpp"

namespace varnelo {

Json EvidenceBullet::toJson() const {
    Json object = {{"text", text}, {"sourceSegmentIDs", encodeJson(sourceSegmentIDs)}, {"quote", quote}};
    putOptional(object, "owner", owner);
    putOptional(object, "dueDate", dueDate);
    return object;
}

EvidenceBullet EvidenceBullet::fromJson(const Json& json) {
    // The arguments follow the brace order: text, source IDs, quote, owner, due date.
    return {requireKey<std::string>(json, "text"), requireKey<std::vector<Uuid>>(json, "sourceSegmentIDs"),
            requireKey<std::string>(json, "quote"), optionalKey<std::string>(json, "owner"),
            optionalKey<std::string>(json, "dueDate")};
}

}  // namespace varnelo
