/*
 * Codes a custom field value to and from its three-key JSON object; reading requires every key.
 */
#include "MeetingCore/MeetingFieldValue.hpp"

namespace varnelo {

Json MeetingFieldValue::toJson() const {
    return {{"id", encodeJson(id)}, {"name", name}, {"value", value}};
}

MeetingFieldValue MeetingFieldValue::fromJson(const Json& json) {
    return {requireKey<Uuid>(json, "id"), requireKey<std::string>(json, "name"),
            requireKey<std::string>(json, "value")};
}

}  // namespace varnelo
