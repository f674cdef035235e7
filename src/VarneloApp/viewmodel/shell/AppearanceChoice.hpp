#pragma once

#include "VarneloApp/viewmodel/ports/ColorScheme.hpp"

#include <optional>
#include <string>

namespace varnelo {

// The user's preference "appearance" and the scheme it selects for the main window and the
// settings window.
class AppearanceChoice {
public:
    static constexpr const char* key = "appearance";
    static constexpr const char* system = "system";
    static constexpr const char* light = "light";
    static constexpr const char* dark = "dark";

    // "system" (also when nothing is stored) follows the desktop's preference, light when the
    // desktop states none; "light" is light; every other text, compared exactly, is dark.
    static ColorScheme scheme(const std::optional<std::string>& stored, std::optional<ColorScheme> desktop);
};

}  // namespace varnelo
