#pragma once

#include "MeetingCore/UserPreferences.hpp"
#include "VarneloApp/viewmodel/ports/ColorScheme.hpp"

#include <functional>
#include <optional>

namespace varnelo {

// Keeps the app's windows in the scheme the preference "appearance" selects, asking the
// desktop's preference for "system".
class WindowAppearance {
public:
    using DesktopPreference = std::function<std::optional<ColorScheme>()>;

    WindowAppearance(const UserPreferences& preferences, DesktopPreference desktop);

    // Applies the scheme selected now; called at start and on every change of either side.
    ColorScheme apply();

private:
    const UserPreferences& preferences_;
    DesktopPreference desktop_;
};

}  // namespace varnelo
