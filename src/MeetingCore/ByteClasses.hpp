#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace varnelo {

// What a block of UTF-8 text holds, one bit per byte (bit i for byte i): the classes a search
// through Latin text looks at, compared for the whole block at once (vector instructions where
// the processor has them).
struct ByteClasses {
private:
    // The bytes that one vector compares: a block is read in parts of this size.
    static constexpr std::size_t partBytes = 16;
    using Lanes = std::uint8_t __attribute__((vector_size(partBytes)));

public:
    using Bits = std::uint32_t;
    static constexpr std::size_t width = 8 * sizeof(Bits);
    static constexpr std::size_t partWidth = partBytes;

    // The two bytes looked for, spread over every lane once for all the blocks of a text. A
    // lower-case ASCII letter is also found as its capital; any other byte only as itself.
    class Wanted {
    public:
        Wanted(std::uint8_t first, std::uint8_t second)
            : first_(spread(first)), firstCase_(spread(caseBit(first))), second_(spread(second)),
              secondCase_(spread(caseBit(second))) {}

    private:
        friend struct ByteClasses;
        static Lanes spread(std::uint8_t byte) { return Lanes{} + byte; }
        // The bit that tells a capital from its lower-case letter, where it does.
        static std::uint8_t caseBit(std::uint8_t byte) { return byte >= 'a' && byte <= 'z' ? 'a' - 'A' : 0; }
        Lanes first_;
        Lanes firstCase_;
        Lanes second_;
        Lanes secondCase_;
    };

    // 0x80..0xFF.
    Bits high = 0;
    // 0x80..0xBF: continuation bytes.
    Bits continuations = 0;
    // C2..CB: leads of the two-byte scalars U+0080..U+02FF.
    Bits latinLeads = 0;
    // C0, C1 (never in UTF-8) and CC..FF (leads of U+0300 and above, or never in UTF-8).
    Bits others = 0;
    // The bytes that are the first or the second byte looked for.
    Bits first = 0;
    Bits second = 0;

    // The classes of `parts` parts from `bytes` (a whole block when not told).
    static ByteClasses of(const std::uint8_t* bytes, const Wanted& wanted, std::size_t parts = width / partBytes) {
        ByteClasses classes;
        for (std::size_t part = 0; part < parts; ++part) {
            classes.add(bytes + part * partBytes, wanted, part * partBytes);
        }
        return classes;
    }

    // Drops the bits of the first `count` bytes, moving the rest down.
    void dropFirst(std::size_t count) {
        for (Bits* bits : {&high, &continuations, &latinLeads, &others, &first, &second}) {
            *bits >>= count;
        }
    }

private:
    void add(const std::uint8_t* bytes, const Wanted& wanted, std::size_t shift) {
        Lanes part;
        std::memcpy(&part, bytes, partBytes);
        first |= signBits((part | wanted.firstCase_) == wanted.first_) << shift;
        second |= signBits((part | wanted.secondCase_) == wanted.second_) << shift;
        // No shortcut for parts without high bytes: in German text they alternate with others
        // too irregularly for a branch to pay.
        const Bits partHigh = signBits(part);
        // Doubling each byte moves its bit 6 to the sign: with bit 7, the leads C0..FF.
        const Bits leads = partHigh & signBits(part + part);
        const Bits latin = signBits(static_cast<Lanes>(part - 0xC2) < 0xCC - 0xC2);
        high |= partHigh << shift;
        continuations |= (partHigh & ~leads) << shift;
        latinLeads |= latin << shift;
        others |= (leads & ~latin) << shift;
    }

    // The top bit of every lane.
    template <typename Vector>
    static Bits signBits(Vector lanes) {
#if defined(__SSE2__)
        return static_cast<Bits>(_mm_movemask_epi8(reinterpret_cast<__m128i>(lanes)));
#else
        std::uint64_t halves[2];
        std::memcpy(halves, &lanes, partBytes);
        return static_cast<Bits>(gathered(halves[0]) | (gathered(halves[1]) << 8));
#endif
    }

#if !defined(__SSE2__)
    // Keeps the top bit of the i-th byte in memory as bit i of the result: the mask leaves bit
    // i in byte i, and the product adds the eight bytes, each holding another bit, into the top
    // byte.
    static std::uint64_t gathered(std::uint64_t lanes) {
        constexpr std::uint64_t diagonal =
            std::endian::native == std::endian::little ? 0x8040201008040201 : 0x0102040810204080;
        const std::uint64_t tops = lanes & 0x8080808080808080;
        return (((tops >> 7) * 0xFF & diagonal) * 0x0101010101010101) >> 56;
    }
#endif
};

}  // namespace varnelo
