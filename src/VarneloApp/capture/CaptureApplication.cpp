/*
 * Supplies the picker's two fixed entries, ranks applications for the picker's order, and turns
 * entries to and from JSON and into a hash. The rank compares `bundleID` against two fixed lists
 * of binary names. The fixed entries are function-local statics: each is built on its first call
 * and then returned by reference.
 */
#include "VarneloApp/capture/CaptureApplication.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace varnelo {

namespace {

// Process binaries as the sound server reports them; matched exactly, case-sensitively.
constexpr std::array<std::string_view, 8> browsers{
    "firefox", "firefox-esr", "chromium", "chrome", "brave", "msedge", "vivaldi-bin", "opera",
};
constexpr std::array<std::string_view, 5> meetingApplications{
    "zoom", "teams-for-linux", "slack", "Discord", "skypeforlinux",
};

// A linear search with exact comparison, so "Firefox" or "Chrome" rank as 2.
bool listed(const auto& list, const std::string& binary) {
    return std::find(list.begin(), list.end(), binary) != list.end();
}

}  // namespace

const CaptureApplication& CaptureApplication::off() {
    static const CaptureApplication entry{offID, "Aus", std::string(AudioInputSelection::disabledID)};
    return entry;
}

const CaptureApplication& CaptureApplication::systemOutput() {
    static const CaptureApplication entry{systemOutputID, "Gesamter Systemton", "local.varnelo.system-output"};
    return entry;
}

int CaptureApplication::priority() const {
    // A binary on both lists would take rank 0, because browsers are checked first.
    if (listed(browsers, bundleID)) return 0;
    if (listed(meetingApplications, bundleID)) return 1;
    return 2;
}

Json CaptureApplication::toJson() const {
    return {{"id", id}, {"name", name}, {"bundleID", bundleID}};
}

CaptureApplication CaptureApplication::fromJson(const Json& json) {
    // Reads the same three keys that toJson writes, so an entry written by toJson reads back
    // equal.
    return {requireKey<std::int32_t>(json, "id"), requireKey<std::string>(json, "name"),
            requireKey<std::string>(json, "bundleID")};
}

}  // namespace varnelo

std::size_t std::hash<varnelo::CaptureApplication>::operator()(const varnelo::CaptureApplication& entry) const noexcept {
    std::size_t value = std::hash<std::int32_t>{}(entry.id);
    // Mixes the id, then name, then bundleID: the value so far is multiplied by 1'000'003
    // (wrapping, as size_t is unsigned) and XORed with the next field's hash, so swapping name and
    // bundleID changes the result in general.
    for (const std::string* text : {&entry.name, &entry.bundleID}) {
        value = value * 1'000'003 ^ std::hash<std::string>{}(*text);
    }
    return value;
}
