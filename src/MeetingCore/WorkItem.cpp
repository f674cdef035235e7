/*
 * Maps a work item to and from a JSON object with keys id, sessionID, kind and payloadJSON;
 * reading requires all four.
 */
#include "MeetingCore/WorkItem.hpp"

namespace varnelo {

Json WorkItem::toJson() const {
    return {{"id", id}, {"sessionID", encodeJson(sessionID)}, {"kind", kind}, {"payloadJSON", payloadJSON}};
}

WorkItem WorkItem::fromJson(const Json& json) {
    return {requireKey<std::string>(json, "id"), requireKey<Uuid>(json, "sessionID"),
            requireKey<std::string>(json, "kind"), requireKey<std::string>(json, "payloadJSON")};
}

}  // namespace varnelo
