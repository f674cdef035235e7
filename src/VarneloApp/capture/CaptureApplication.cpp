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
    if (listed(browsers, bundleID)) return 0;
    if (listed(meetingApplications, bundleID)) return 1;
    return 2;
}

}  // namespace varnelo
