/*
 * Resolves the colour scheme from the stored appearance preference and the desktop's own
 * preference, applies it to the theme, and returns it.
 */
#include "VarneloApp/ui/shell/WindowAppearance.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/viewmodel/shell/AppearanceChoice.hpp"

#include <utility>

namespace varnelo {

WindowAppearance::WindowAppearance(const UserPreferences& preferences, DesktopPreference desktop)
    : preferences_(preferences), desktop_(std::move(desktop)) {}

ColorScheme WindowAppearance::apply() {
    const ColorScheme scheme =
        AppearanceChoice::scheme(preferences_.string(AppearanceChoice::key), desktop_ ? desktop_() : std::nullopt);
    MeetingTheme::apply(scheme);
    return scheme;
}

}  // namespace varnelo
