#pragma once

#include <compare>

#include <nlohmann/json.hpp>

namespace varnelo {

// A moment in time as seconds since 2001-01-01 00:00:00 UTC, kept as the double that is
// stored, so a date read from JSON is written back with exactly the same bytes.
class Date {
public:
    // 2001-01-01 00:00:00 UTC in seconds since 1970-01-01 00:00:00 UTC.
    static constexpr double referenceDateUnixSeconds = 978307200.0;

    constexpr Date() = default;
    constexpr explicit Date(double secondsSinceReferenceDate) : seconds_(secondsSinceReferenceDate) {}

    static Date now();
    static Date fromUnixSeconds(double unixSeconds) { return Date(unixSeconds - referenceDateUnixSeconds); }

    double secondsSinceReferenceDate() const noexcept { return seconds_; }
    double unixSeconds() const noexcept { return seconds_ + referenceDateUnixSeconds; }

    auto operator<=>(const Date&) const = default;

    // A JSON number of seconds since the reference date, with its fraction.
    nlohmann::json toJson() const;
    static Date fromJson(const nlohmann::json& json);

private:
    double seconds_ = 0;
};

}  // namespace varnelo
