#include "MeetingCore/LatinReduction.hpp"

#include "MeetingCore/ByteClasses.hpp"
#include "MeetingCore/IcuText.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace varnelo {
namespace {

using IcuText::certainBoundary;

// The scalar of one or two bytes below U+0300 that starts at `index`, or -1 when the scalar
// there is longer, higher or ill-formed.
inline UChar32 latinScalarAt(const std::uint8_t* bytes, std::size_t index, std::size_t length) {
    const std::uint8_t lead = bytes[index];
    if (lead < 0x80) {
        return lead;
    }
    // C2..CB lead the two-byte forms of U+0080..U+02FF.
    if (lead >= 0xC2 && lead <= 0xCB && index + 1 < length && (bytes[index + 1] & 0xC0) == 0x80) {
        return ((lead & 0x1F) << 6) | (bytes[index + 1] & 0x3F);
    }
    return -1;
}

// std::popcount without the processor's instruction becomes a library call.
std::size_t countOnes(std::uint32_t bits) {
    bits -= (bits >> 1) & 0x55555555U;
    bits = (bits & 0x33333333U) + ((bits >> 2) & 0x33333333U);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0FU;
    return (bits * 0x01010101U) >> 24;
}

// The bits of the bytes of the block at `blockBegin` that lie in the text.
ByteClasses::Bits presentBits(std::size_t blockBegin, std::size_t length) {
    const std::size_t present = length - blockBegin;
    return present >= ByteClasses::width ? ~ByteClasses::Bits{0} : (ByteClasses::Bits{1} << present) - 1;
}

// The classes of the block at `blockBegin`. A last short block is read as the last whole
// parts of the text, the bits of the bytes already seen dropped; a text shorter than a part
// is read with zeros after it, which belong to no class but the choices (cleared for them).
ByteClasses classesAt(const std::uint8_t* bytes, std::size_t blockBegin, std::size_t length,
                      const ByteClasses::Wanted& wanted) {
    constexpr std::size_t width = ByteClasses::width;
    constexpr std::size_t partWidth = ByteClasses::partWidth;
    const std::size_t rest = length - blockBegin;
    if (rest >= width) {
        return ByteClasses::of(bytes + blockBegin, wanted);
    }
    const std::size_t parts = (rest + partWidth - 1) / partWidth;
    if (length >= parts * partWidth) {
        ByteClasses classes = ByteClasses::of(bytes + length - parts * partWidth, wanted, parts);
        classes.dropFirst(parts * partWidth - rest);
        return classes;
    }
    std::array<std::uint8_t, width> padded{};
    std::copy(bytes, bytes + length, padded.begin());
    ByteClasses classes = ByteClasses::of(padded.data(), wanted);
    classes.first &= presentBits(blockBegin, length);
    classes.second &= presentBits(blockBegin, length);
    return classes;
}

constexpr std::size_t asciiWord = sizeof(std::uint64_t);
constexpr std::uint64_t everyByte = 0x0101010101010101;
constexpr std::uint64_t highBits = 0x8080808080808080;

// How many bytes from the start of the word (in memory order) are ASCII other than CR.
std::size_t plainAsciiPrefix(std::uint64_t word) {
    const std::uint64_t carriageReturns = word ^ (everyByte * '\r');
    // The lowest byte flagged is exact: the first zero byte, the first high byte.
    const std::uint64_t stops = (word & highBits) | ((carriageReturns - everyByte) & ~carriageReturns & highBits);
    if (stops == 0) {
        return asciiWord;
    }
    const int bit = std::endian::native == std::endian::little ? std::countr_zero(stops) : std::countl_zero(stops);
    return static_cast<std::size_t>(bit) / 8;
}

// The word's ASCII bytes as the ASCII table reduces them: capitals lower-cased, each byte
// on its own (no carry crosses a byte below 0x80).
std::uint64_t lowercasedAscii(std::uint64_t word) {
    const std::uint64_t aboveZ = word + everyByte * (0x7F - 'Z');
    const std::uint64_t fromA = word + everyByte * (0x80 - 'A');
    return word | ((fromA & ~aboveZ & highBits) >> 2);
}

}  // namespace

LatinReduction::LatinReduction(const ReductionTable& table) {
    for (std::size_t scalar = 0; scalar < ascii_.size(); ++scalar) {
        const ReductionTable::Entry& entry = table[static_cast<UChar32>(scalar)];
        // ASCII reduces byte for byte, as the eight-byte path assumes (ScalarReduction::append
        // only lower-cases it).
        if (!entry.direct || entry.size != 1) {
            throw std::logic_error("ASCII reduces to more than one byte");
        }
        ascii_[scalar] = entry.bytes[0];
        std::uint64_t word = 0;
        std::memset(&word, static_cast<int>(scalar), asciiWord);
        std::uint64_t expected = 0;
        std::memset(&expected, entry.bytes[0], asciiWord);
        if (lowercasedAscii(word) != expected) {
            throw std::logic_error("ASCII reduces other than by lower-casing capitals");
        }
    }
    for (std::size_t index = 0; index < latin_.size(); ++index) {
        const ReductionTable::Entry& entry = table[static_cast<UChar32>(0x80 + index)];
        // Both short ways for Latin text copy or compare these entries as they stand.
        if (!entry.direct) {
            throw std::logic_error("a scalar below U+0300 reduces to more than the table holds");
        }
        latin_[index] = entry;
        const auto firstByte = static_cast<std::uint8_t>(entry.bytes[0]);
        if (entry.size > 0 && firstByte < latinStarts_.size()) {
            latinStarts_[firstByte] = true;
        }
    }
}

bool LatinReduction::suitsSearch(std::string_view needle) {
    return !needle.empty() && std::all_of(needle.begin(), needle.end(), [](char byte) {
               return static_cast<std::uint8_t>(byte) < 0x80 && byte != '\r' && byte != '\n';
           });
}

bool LatinReduction::find(std::string_view text, std::string_view needle, bool firstOnly,
                          std::vector<UnicodeText::Range>& found) const {
    using Bits = ByteClasses::Bits;
    constexpr std::size_t width = ByteClasses::width;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto first = static_cast<std::uint8_t>(needle.front());
    const ByteClasses::Wanted wanted(first, static_cast<std::uint8_t>(needle[needle.size() > 1 ? 1 : 0]));
    // An ASCII character spelling the first byte starts a match only if the next one spells
    // the second: a spelling of it, a character beyond ASCII, or one in the next block, which
    // is not looked at with this one. A lead starts one where some Latin scalar's entry
    // begins with the first byte.
    const Bits nextAlwaysMay = needle.size() == 1 ? ~Bits{0} : Bits{1} << (width - 1);
    const Bits leadsMayStart = latinStarts_[first] ? ~Bits{0} : 0;
    std::size_t resume = 0;
    std::size_t continuationsBefore = 0;
    Bits leadBefore = 0;
    for (std::size_t blockBegin = 0; blockBegin < text.size(); blockBegin += width) {
        const ByteClasses classes = classesAt(bytes, blockBegin, text.size(), wanted);
        // Every continuation byte follows a lead, every lead is followed by one. The bits past
        // the end of the text are clear, so a lead in the last byte fails here too unless it
        // ends a whole block (then `leadBefore` tells).
        if ((classes.others | (classes.continuations ^ ((classes.latinLeads << 1) | leadBefore))) != 0) {
            return false;
        }
        leadBefore = classes.latinLeads >> (width - 1);
        const Bits nextMaySpellSecond = ((classes.second | classes.high) >> 1) | nextAlwaysMay;
        Bits candidates = (classes.first & nextMaySpellSecond) | (classes.latinLeads & leadsMayStart);
        for (; candidates != 0; candidates &= candidates - 1) {
            const auto offset = static_cast<unsigned>(std::countr_zero(candidates));
            const std::size_t at = blockBegin + offset;
            if (at < resume) {
                continue;
            }
            const Match match = matchAt(bytes, at, text.size(), needle);
            if (match.undecided) {
                return false;
            }
            if (match.characters == 0) {
                continue;
            }
            const std::size_t utf16Begin =
                at - continuationsBefore - countOnes(classes.continuations & ((Bits{1} << offset) - 1));
            if (found.empty()) {
                // Room for the few occurrences a text usually holds, grown once.
                found.reserve(4);
            }
            found.push_back({at, match.end, utf16Begin, utf16Begin + match.characters});
            if (firstOnly) {
                return true;
            }
            resume = match.end;
        }
        continuationsBefore += countOnes(classes.continuations);
    }
    // A lead in the last byte: the text ends inside a scalar.
    return leadBefore == 0;
}

LatinReduction::Match LatinReduction::matchAt(const std::uint8_t* bytes, std::size_t at, std::size_t length,
                                              std::string_view needle) const {
    // An ASCII candidate spells the needle's first byte: the block scan compared it.
    const std::size_t checked = bytes[at] < 0x80 ? 1 : 0;
    std::size_t matched = checked;
    std::size_t index = at + checked;
    std::size_t characters = checked;
    while (matched < needle.size()) {
        if (index == length) {
            return {};
        }
        const UChar32 scalar = latinScalarAt(bytes, index, length);
        if (scalar < 0) {
            return {.undecided = true};
        }
        if (scalar < 0x80) {
            if (ascii_[static_cast<std::size_t>(scalar)] != needle[matched]) {
                return {};
            }
            ++matched;
            ++index;
        } else {
            const ReductionTable::Entry& entry = latin_[static_cast<std::size_t>(scalar) - 0x80];
            // A match starts with a character that spells something.
            if ((characters == 0 && entry.size == 0) || entry.size > needle.size() - matched) {
                return {};
            }
            // Byte by byte: entries are a byte or two, too short for a call to memcmp.
            for (std::size_t byte = 0; byte < entry.size; ++byte) {
                if (entry.bytes[byte] != needle[matched + byte]) {
                    return {};
                }
            }
            matched += entry.size;
            index += 2;
        }
        ++characters;
    }
    if (index < length && latinScalarAt(bytes, index, length) < 0) {
        return {.undecided = true};
    }
    return {index, characters};
}

std::size_t LatinReduction::append(const std::uint8_t* bytes, std::size_t index, std::size_t length,
                                   ReducedText& out) const {
    // Room for the rest of the text as ASCII, and for one whole table entry.
    char* reduced = out.room(length - index + ReducedText::maxDirectSize);
    std::size_t size = out.bytes().size();
    for (UChar32 scalar = index < length ? latinScalarAt(bytes, index, length) : -1; scalar >= 0;) {
        if (scalar < 0x80 && index + asciiWord <= length) {
            // Eight bytes at once up to the first one that is no ASCII or a CR. The last
            // plain byte is left to the loop, which looks at what follows it, unless the
            // whole word is plain and ASCII or the end follows.
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + index, asciiWord);
            const std::size_t plain = plainAsciiPrefix(word);
            const bool wholeWord = plain == asciiWord && (index + asciiWord == length || bytes[index + asciiWord] < 0x80);
            const std::size_t taken = wholeWord ? asciiWord : std::max<std::size_t>(plain, 1) - 1;
            if (taken > 0) {
                const std::uint64_t lowered = lowercasedAscii(word);
                std::memcpy(reduced + size, &lowered, asciiWord);
                size += taken;
                index += taken;
                scalar = index < length ? latinScalarAt(bytes, index, length) : -1;
                continue;
            }
        }
        const std::size_t next = index + (scalar < 0x80 ? 1 : 2);
        const UChar32 after = next < length ? latinScalarAt(bytes, next, length) : -1;
        if (next < length && (after < 0 || !certainBoundary(scalar, after))) {
            break;
        }
        if (scalar < 0x80) {
            reduced[size++] = ascii_[static_cast<std::size_t>(scalar)];
        } else {
            // Every scalar below U+0300 is direct (the constructor makes sure).
            const ReductionTable::Entry& entry = latin_[static_cast<std::size_t>(scalar) - 0x80];
            out.grow(size);
            reduced = out.room(entry.bytes.size() + (length - next));
            std::copy(entry.bytes.begin(), entry.bytes.end(), reduced + size);
            out.grow(size + entry.size);
            out.addSpan(size, index, next, 1);
            size += entry.size;
        }
        index = next;
        scalar = after;
    }
    out.grow(size);
    return index;
}

}  // namespace varnelo
