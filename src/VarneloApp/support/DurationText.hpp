#pragma once

#include <string>

namespace varnelo {

// Whole seconds as "HH:MM:SS" (hours not limited to two digits); "00:00:00" for negative,
// non-finite or out-of-range values.
std::string durationText(double seconds);

}  // namespace varnelo
