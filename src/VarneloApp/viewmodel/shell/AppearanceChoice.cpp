/*
 * Turns the stored appearance text and the desktop's stated scheme into the colour scheme to use,
 * with a missing value treated as "system".
 */
#include "VarneloApp/viewmodel/shell/AppearanceChoice.hpp"

namespace varnelo {

ColorScheme AppearanceChoice::scheme(const std::optional<std::string>& stored, std::optional<ColorScheme> desktop) {
    const std::string value = stored.value_or(system);
    if (value == system) return desktop.value_or(ColorScheme::light);
    return value == light ? ColorScheme::light : ColorScheme::dark;
}

}  // namespace varnelo
