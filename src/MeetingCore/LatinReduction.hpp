#pragma once

#include "MeetingCore/ReducedText.hpp"
#include "MeetingCore/ReductionTable.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace varnelo {

// The short ways of TableReduction for Latin text, where every scalar is a character of its
// own: a scalar below U+0300 followed by another one (other than CR before LF) is a whole
// character. Such text is reduced eight ASCII bytes at a time, and searched in blocks without
// being reduced at all. Both ways read the table's entries of these scalars as they stand,
// copied once into flat arrays.
class LatinReduction {
public:
    // Checks once that the table's entries below U+0300 are what both ways assume, and throws
    // std::logic_error where they are not.
    explicit LatinReduction(const ReductionTable& table);

    // Whether `needle` (a reduction) may be searched for with find: it is ASCII without CR and
    // LF, so that no match can begin or end inside the two-scalar character CR LF.
    static bool suitsSearch(std::string_view needle);

    // The occurrences of a reduced needle that suits the search, found without reducing the
    // text: there every character is one scalar below U+0300, so a match is a run of
    // characters whose table entries spell the needle, starting where one of them spells its
    // first byte. Empty when the text holds anything else (a scalar from U+0300 on, ill-formed
    // bytes), for the full reduction to decide: then false, with `found` left holding a part.
    bool find(std::string_view text, std::string_view needle, bool firstOnly,
              std::vector<UnicodeText::Range>& found) const;

    // Appends the reductions of Latin characters from `index` (a certain character boundary)
    // and returns where they end.
    std::size_t append(const std::uint8_t* bytes, std::size_t index, std::size_t length, ReducedText& out) const;

private:
    // Where a match of the search that starts at a candidate ends, and how many characters
    // (each one UTF-16 unit) it covers; no characters when there is none. Undecided when the
    // match would take in, or end before, a scalar that is not below U+0300: the block scan has
    // not yet looked at the bytes past its block.
    struct Match {
        std::size_t end = 0;
        std::size_t characters = 0;
        bool undecided = false;
    };

    // Defined beside find in LatinReduction.cpp and inlined there: the block scan asks it of
    // every candidate.
    inline Match matchAt(const std::uint8_t* bytes, std::size_t at, std::size_t length,
                         std::string_view needle) const;

    std::array<char, 0x80> ascii_{};
    // The entries of U+0080..U+02FF, and which ASCII bytes begin one of them.
    std::array<ReductionTable::Entry, 0x300 - 0x80> latin_{};
    std::array<bool, 0x80> latinStarts_{};
};

}  // namespace varnelo
