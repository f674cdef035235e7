#pragma once

#include <string>

namespace varnelo {

// One live meter of the level preview: "Mikrofon" or "Meeting-Ton", with " · Aus" and level 0
// while that input is switched off.
struct PreviewMeter {
    std::string title;
    double level = 0;

    bool operator==(const PreviewMeter&) const = default;
};

}  // namespace varnelo
