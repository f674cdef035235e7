#pragma once

namespace varnelo {

// The two appearances every window is drawn in.
enum class ColorScheme { light, dark };

}  // namespace varnelo
