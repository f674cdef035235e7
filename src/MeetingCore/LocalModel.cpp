/*
 * Converts a catalog model entry to and from its four-key JSON object; reading requires every key.
 */
#include "MeetingCore/LocalModel.hpp"

namespace varnelo {

Json LocalModel::toJson() const {
    return {{"id", id}, {"filename", filename}, {"bytes", bytes}, {"sha256", sha256}};
}

LocalModel LocalModel::fromJson(const Json& json) {
    return {requireKey<std::string>(json, "id"), requireKey<std::string>(json, "filename"),
            requireKey<std::int64_t>(json, "bytes"), requireKey<std::string>(json, "sha256")};
}

}  // namespace varnelo
