#pragma once

#include "MeetingCore/Bytes.hpp"

#include <cstddef>
#include <cstdint>

namespace varnelo::test {

// Bytes that look random (xorshift), the same for the same seed, so model files of tests
// differ from each other and a changed byte changes their digest.
inline Bytes pseudoRandomBytes(std::size_t count, std::uint64_t seed) {
    Bytes bytes(count);
    for (auto& byte : bytes) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        byte = static_cast<std::uint8_t>(seed >> 32);
    }
    return bytes;
}

}  // namespace varnelo::test
