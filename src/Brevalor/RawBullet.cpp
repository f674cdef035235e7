/*
 * JSON coding of one point, used both for model answers and for cached or merged points.
 */
#include "Brevalor/RawBullet.hpp"

namespace varnelo {

Json RawBullet::toJson() const {
    Json object = {{"text", text}, {"ids", encodeJson(ids)}};
    putOptional(object, "owner", owner);
    putOptional(object, "dueDate", dueDate);
    return object;
}

// The braces fill the struct positionally, so their order must stay text, ids, owner, dueDate.
RawBullet RawBullet::fromJson(const Json& json) {
    return {requireKey<std::string>(json, "text"), requireKey<std::vector<std::string>>(json, "ids"),
            optionalKey<std::string>(json, "owner"), optionalKey<std::string>(json, "dueDate")};
}

}  // namespace varnelo
