#pragma once

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The ways of UnicodeText around ICU that its folded search (TableReduction and the types under
// it) shares: decoding, grapheme pieces, decomposition and mark order. Internal to the core and
// no part of UnicodeText's interface; only the core's sources include it.
namespace varnelo::IcuText {

// ICU fails only when its built-in data is missing or memory runs out: a broken installation,
// not a condition of the text.
inline void check(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
    }
}

// Calls visit(scalar, byteBegin, byteEnd) for every scalar; ill-formed sequences read as U+FFFD.
template <typename Visit>
void forEachScalar(std::string_view text, Visit&& visit) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t length = text.size();
    std::size_t index = 0;
    while (index < length) {
        const std::size_t begin = index;
        UChar32 scalar = 0;
        U8_NEXT_OR_FFFD(bytes, index, length, scalar);
        visit(scalar, begin, index);
    }
}

// The text as UTF-16 for ICU, with the byte offset of every UTF-16 position (one more entry
// than code units, for the end).
struct Utf16Text {
    icu::UnicodeString units;
    std::vector<std::size_t> byteOffsets;
};

inline Utf16Text decode(std::string_view text) {
    Utf16Text result;
    std::u16string units;
    units.reserve(text.size());
    result.byteOffsets.reserve(text.size() + 1);
    forEachScalar(text, [&](UChar32 scalar, std::size_t begin, std::size_t) {
        if (U_IS_BMP(scalar)) {
            units.push_back(static_cast<char16_t>(scalar));
        } else {
            units.push_back(U16_LEAD(scalar));
            units.push_back(U16_TRAIL(scalar));
        }
        result.byteOffsets.insert(result.byteOffsets.end(), U16_LENGTH(scalar), begin);
    });
    result.units = icu::UnicodeString(units.data(), static_cast<std::int32_t>(units.size()));
    result.byteOffsets.push_back(text.size());
    return result;
}

// Below U+0300 no scalar joins its neighbour into one character (no marks, joiners, prepended
// or regional-indicator scalars live there), so between two such scalars there is always a
// character boundary, except inside CR LF. Text is cut there into pieces that the grapheme rules
// can judge on their own; most pieces are one scalar and need no break iterator.
inline bool certainBoundary(UChar32 before, UChar32 after) {
    return before < 0x300 && after < 0x300 && !(before == '\r' && after == '\n');
}

// Calls visit(begin, end) with the UTF-16 bounds of every character in [pieceBegin, pieceEnd).
template <typename Visit>
bool visitCharactersOfPiece(const icu::UnicodeString& units, std::int32_t pieceBegin, std::int32_t pieceEnd,
                            Visit& visit) {
    if (U16_LENGTH(units.char32At(pieceBegin)) == pieceEnd - pieceBegin) {
        return visit(pieceBegin, pieceEnd);
    }
    thread_local std::unique_ptr<icu::BreakIterator> iterator;
    if (!iterator) {
        UErrorCode status = U_ZERO_ERROR;
        iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        check(status, "grapheme iterator");
    }
    // The iterator keeps a reference to the piece while it runs.
    const icu::UnicodeString piece = units.tempSubStringBetween(pieceBegin, pieceEnd);
    iterator->setText(piece);
    std::int32_t begin = iterator->first();
    for (std::int32_t end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next()) {
        if (!visit(pieceBegin + begin, pieceBegin + end)) {
            return false;
        }
        begin = end;
    }
    return true;
}

inline const icu::Normalizer2& normalizer(UNormalization2Mode mode) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance = icu::Normalizer2::getInstance(nullptr, "nfc", mode, status);
    check(status, "normalizer");
    return *instance;
}

// Puts every run of combining marks into canonical order, as decomposition leaves them unordered.
inline void orderMarks(std::vector<UChar32>& scalars, std::size_t begin) {
    while (begin < scalars.size()) {
        const auto isMark = [](UChar32 scalar) { return u_getCombiningClass(scalar) != 0; };
        const auto runBegin = std::find_if(scalars.begin() + static_cast<std::ptrdiff_t>(begin), scalars.end(), isMark);
        const auto runEnd = std::find_if_not(runBegin, scalars.end(), isMark);
        std::stable_sort(runBegin, runEnd,
                         [](UChar32 a, UChar32 b) { return u_getCombiningClass(a) < u_getCombiningClass(b); });
        begin = static_cast<std::size_t>(runEnd - scalars.begin());
    }
}

}  // namespace varnelo::IcuText
