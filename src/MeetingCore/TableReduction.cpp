/*
 * Reduces UTF-8 text for search that ignores case and diacritics, without converting the whole
 * text to UTF-16. reduce alternates between the Latin path, which takes what it can and returns
 * where it stopped, and appendPiece. appendPiece takes one piece up to the next certain boundary,
 * decodes it, cuts it into characters and reduces each scalar through the table or the
 * ScalarReduction. Each reduced character is added to ReducedText together with its source byte
 * range, which is where found ranges in the original come from.
 */
#include "MeetingCore/TableReduction.hpp"

#include "MeetingCore/IcuText.hpp"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace varnelo {
namespace {

using IcuText::certainBoundary;
using IcuText::decode;
using IcuText::orderMarks;
using IcuText::Utf16Text;
using IcuText::visitCharactersOfPiece;

// The character's reduced scalars, their marks in canonical order as comparable() in
// UnicodeText.cpp puts them.
void appendOrdered(std::vector<UChar32>& reduced, ReducedText& out) {
    // The check skips ordering for characters whose scalars all lie below U+0300, where the
    // combining diacritical marks begin.
    if (std::any_of(reduced.begin(), reduced.end(), [](UChar32 scalar) { return scalar >= 0x300; })) {
        orderMarks(reduced, 0);
    }
    for (const UChar32 scalar : reduced) {
        out.append(scalar);
    }
}

}  // namespace

TableReduction::TableReduction(const ScalarReduction& reduction)
    : reduction_(reduction), table_(reduction), latin_(table_) {}

void TableReduction::reduce(std::string_view text, ReducedText& out) const {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    out.start();
    // The Latin path starts at byte 0. Wherever it stops before the end, appendPiece reduces one
    // piece, and the Latin path resumes at that piece's end.
    for (std::size_t index = latin_.append(bytes, 0, text.size(), out); index < text.size();) {
        index = latin_.append(bytes, appendPiece(text, index, out), text.size(), out);
    }
}

void TableReduction::find(std::string_view text, std::string_view needle, UnicodeText::Locale locale,
                          bool suitsLatinSearch, bool firstOnly, std::vector<UnicodeText::Range>& found) {
    // An empty needle finds nothing; `found` is left as the caller passed it.
    if (needle.empty()) {
        return;
    }
    const TableReduction& reduction = of(locale);
    if (suitsLatinSearch && reduction.latin_.find(text, needle, firstOnly, found)) {
        return;
    }
    // `found` is cleared before the full search, so anything left in it by the failed Latin
    // attempt is dropped.
    found.clear();
    // There is one buffer per thread, reused across searches. reduce restarts it on every call,
    // and concurrent calls of this static function never share it.
    thread_local ReducedText reducedText;
    reduction.reduce(text, reducedText);
    reducedText.find(needle, firstOnly, found);
}

std::size_t TableReduction::appendPiece(std::string_view text, std::size_t pieceBegin, ReducedText& out) const {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t end = pieceBegin;
    UChar32 scalar = 0;
    // U8_NEXT_OR_FFFD always advances by at least one byte and yields U+FFFD for an ill-formed
    // sequence, so the piece is never empty and invalid bytes do not stop the loop.
    U8_NEXT_OR_FFFD(bytes, end, text.size(), scalar);
    // `end` advances one scalar at a time. When certainBoundary holds between the last taken
    // scalar and the next one, the loop stops before the next scalar, so the piece ends exactly at
    // that boundary.
    for (std::size_t next = end; next < text.size(); end = next) {
        const UChar32 before = scalar;
        U8_NEXT_OR_FFFD(bytes, next, text.size(), scalar);
        if (certainBoundary(before, scalar)) {
            break;
        }
    }
    // `byteOffsets` maps a UTF-16 index to a byte offset within the piece. It is read at
    // characterEnd, which can equal the piece's length.
    const Utf16Text decoded = decode(text.substr(pieceBegin, end - pieceBegin));
    thread_local std::vector<UChar32> reduced;
    const auto visit = [&](std::int32_t begin, std::int32_t characterEnd) {
        reduced.clear();
        for (std::int32_t index = begin; index < characterEnd;) {
            const UChar32 part = decoded.units.char32At(index);
            // Each scalar is reduced on its own; the marks of the whole character are ordered
            // afterwards, in appendOrdered.
            appendReduced(part, reduced);
            index += U16_LENGTH(part);
        }
        const std::size_t reducedBegin = out.bytes().size();
        appendOrdered(reduced, out);
        // The source range is made absolute by adding pieceBegin. The last argument is the
        // character's length in UTF-16 units, not in scalars.
        out.addSpan(reducedBegin, pieceBegin + decoded.byteOffsets[static_cast<std::size_t>(begin)],
                    pieceBegin + decoded.byteOffsets[static_cast<std::size_t>(characterEnd)],
                    static_cast<std::size_t>(characterEnd - begin));
        return true;
    };
    visitCharactersOfPiece(decoded.units, 0, decoded.units.length(), visit);
    return end;
}

void TableReduction::appendReduced(UChar32 scalar, std::vector<UChar32>& out) const {
    const ReductionTable::Entry& entry = table_[scalar];
    // Entries that are not direct go to the ScalarReduction. Direct entries hold the reduced
    // scalars as UTF-8 bytes, read with the unchecked macro.
    if (!entry.direct) {
        reduction_.append(scalar, out);
        return;
    }
    for (std::size_t index = 0; index < entry.size;) {
        UChar32 part = 0;
        U8_NEXT_UNSAFE(entry.bytes.data(), index, part);
        out.push_back(part);
    }
}

}  // namespace varnelo
