#pragma once

#include "MeetingCore/AudioChunk.hpp"

#include <ostream>

namespace varnelo {

// Test failures show a chunk as its JSON instead of raw bytes (found by GoogleTest through ADL).
inline void PrintTo(const AudioChunk& chunk, std::ostream* out) {
    *out << toJsonText(chunk);
}

}  // namespace varnelo
