#pragma once

#include "MeetingCore/LatinReduction.hpp"
#include "MeetingCore/ReducedText.hpp"
#include "MeetingCore/ReductionTable.hpp"
#include "MeetingCore/ScalarReduction.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

namespace varnelo {

// The same reduction as comparable() in UnicodeText.cpp with
// ScalarReduction::ignoringCaseAndDiacritics, made straight from UTF-8 into UTF-8: scalars come
// from the table, ICU is asked only for characters made of several scalars (their grapheme cut)
// and for reductions the table cannot hold.
class TableReduction {
public:
    // Defined here to be inlined: every search asks for it.
    static const TableReduction& of(UnicodeText::Locale locale) {
        static const TableReduction root(ScalarReduction::ignoringCaseAndDiacritics(UnicodeText::Locale::root));
        static const TableReduction german(ScalarReduction::ignoringCaseAndDiacritics(UnicodeText::Locale::german));
        return locale == UnicodeText::Locale::german ? german : root;
    }

    // Characters are cut as forEachCharacter in UnicodeText.cpp cuts them.
    void reduce(std::string_view text, ReducedText& out) const;

    // Puts the occurrences of the reduced needle into `found` (empty before), through the
    // Latin search first where the needle suits it (LatinReduction::suitsSearch).
    static void find(std::string_view text, std::string_view needle, UnicodeText::Locale locale, bool suitsLatinSearch,
                     bool firstOnly, std::vector<UnicodeText::Range>& found);

private:
    explicit TableReduction(const ScalarReduction& reduction);

    // Reduces the piece of text from `pieceBegin` (a certain character boundary) to the next
    // certain boundary, cut into characters as forEachCharacter cuts it; returns its end.
    std::size_t appendPiece(std::string_view text, std::size_t pieceBegin, ReducedText& out) const;
    void appendReduced(UChar32 scalar, std::vector<UChar32>& out) const;

    const ScalarReduction& reduction_;
    ReductionTable table_;
    LatinReduction latin_;
};

}  // namespace varnelo
