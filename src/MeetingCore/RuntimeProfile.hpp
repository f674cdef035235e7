#pragma once

#include <cstdint>
#include <string_view>

// Where this build runs its models: on the processor only, and never while recording.
namespace varnelo::RuntimeProfile {

inline constexpr bool isIntel = true;
// Shown read-only in the settings window.
inline constexpr std::string_view name = "Intel \u00B7 CPU";
// Accelerator device handed to the speech library; -1 selects none.
inline constexpr std::int32_t speechGPU = -1;
// Layers of the chat model placed on an accelerator.
inline constexpr std::int32_t summaryGPULayers = 0;
// Whether a model may run while a recording is active.
inline constexpr bool inferenceDuringCapture = false;

}  // namespace varnelo::RuntimeProfile
