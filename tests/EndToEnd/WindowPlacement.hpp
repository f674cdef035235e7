#pragma once

#include <string>

namespace varnelo::test {

// Moves every top-level window titled `title` on the X display `display` to the top left corner
// and sizes it to the whole screen, as a window manager maximises a window (a virtual display has
// no window manager). Returns how many windows it placed.
int fillScreen(const std::string& display, const std::string& title);

}  // namespace varnelo::test
