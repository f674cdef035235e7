#include "MeetingCore/Date.hpp"

#include "MeetingCore/JsonCoding.hpp"

#include <ctime>

namespace varnelo {

Date Date::now() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Subtract in whole seconds first so the fraction keeps its full precision.
    const auto whole = static_cast<double>(now.tv_sec - static_cast<std::time_t>(referenceDateUnixSeconds));
    return Date(whole + static_cast<double>(now.tv_nsec) * 1e-9);
}

nlohmann::json Date::toJson() const {
    return seconds_;
}

Date Date::fromJson(const nlohmann::json& json) {
    return Date(decodeJson<double>(json));
}

}  // namespace varnelo
