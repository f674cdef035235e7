#pragma once

#include "MeetingCore/ReducedText.hpp"
#include "MeetingCore/ReductionTable.hpp"
#include "MeetingCore/ScalarReduction.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace varnelo {

// The same reduction as comparable() in UnicodeText.cpp with
// ScalarReduction::ignoringCaseAndDiacritics, made straight from UTF-8 into UTF-8: scalars come
// from the table, ICU is asked only for characters made of several scalars (their grapheme cut)
// and for reductions the table cannot hold.
class TableReduction {
public:
    static const TableReduction& of(UnicodeText::Locale locale);

    // Characters are cut as forEachCharacter in UnicodeText.cpp cuts them.
    void reduce(std::string_view text, ReducedText& out) const;

    // Whether `needle` (a reduction) may be searched for with findInLatin: it is ASCII without
    // CR and LF, so that no match can begin or end inside the two-scalar character CR LF.
    static bool suitsLatinSearch(std::string_view needle);

    // Puts the occurrences of the reduced needle into `found` (empty before).
    void find(std::string_view text, std::string_view needle, bool suitsLatinSearch, bool firstOnly,
              std::vector<UnicodeText::Range>& found) const;

private:
    explicit TableReduction(const ScalarReduction& reduction);

    // Where a match of the Latin search that starts at a candidate ends, and how many characters
    // (each one UTF-16 unit) it covers; no characters when there is none. Undecided when the
    // match would take in, or end before, a scalar that is not below U+0300: the block scan has
    // not yet looked at the bytes past its block.
    struct LatinMatch {
        std::size_t end = 0;
        std::size_t characters = 0;
        bool undecided = false;
    };

    // The occurrences of a reduced needle that suits the Latin search, found without reducing
    // the text: there every character is one scalar below U+0300, so a match is a run of
    // characters whose table entries spell the needle, starting where one of them spells its
    // first byte. Empty when the text holds anything else (a scalar from U+0300 on, ill-formed
    // bytes), for the full reduction to decide: then false, with `found` left holding a part.
    bool findInLatin(std::string_view text, std::string_view needle, bool firstOnly,
                     std::vector<UnicodeText::Range>& found) const;
    LatinMatch matchAt(const std::uint8_t* bytes, std::size_t at, std::size_t length, std::string_view needle) const;

    // The short way for Latin text, where every scalar is a character of its own: a scalar below
    // U+0300 followed by another one (other than CR before LF) is a whole character. Appends such
    // characters from `index` (a certain character boundary) and returns where they end.
    std::size_t appendLatin(const std::uint8_t* bytes, std::size_t index, std::size_t length, ReducedText& out) const;
    // Reduces the piece of text from `pieceBegin` (a certain character boundary) to the next
    // certain boundary, cut into characters as forEachCharacter cuts it; returns its end.
    std::size_t appendPiece(std::string_view text, std::size_t pieceBegin, ReducedText& out) const;
    void appendReduced(UChar32 scalar, std::vector<UChar32>& out) const;

    const ScalarReduction& reduction_;
    ReductionTable table_;
    std::array<char, 0x80> ascii_{};
    // The entries of U+0080..U+02FF, and which ASCII bytes begin one of them.
    std::array<ReductionTable::Entry, 0x300 - 0x80> latin_{};
    std::array<bool, 0x80> latinStarts_{};
};

}  // namespace varnelo
