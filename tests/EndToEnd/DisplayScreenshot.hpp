#pragma once

#include <string>
#include <vector>

namespace varnelo::test {

// Writes what the X display `display` shows (all of it, or the rectangle x, y, width, height
// of `area`) as "<name>.png" into "test-output" of the build folder, for a person to look at.
// Returns the file written.
std::string saveDisplayScreenshot(const std::string& display, const std::string& name, const std::vector<int>& area = {});

}  // namespace varnelo::test
