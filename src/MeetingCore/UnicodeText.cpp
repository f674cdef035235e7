/*
 * Implements UnicodeText's character-aware operations over ICU. UTF-8 input is decoded to UTF-16
 * with a byte offset for each unit, characters are walked by forEachCharacter, and results are cut
 * from the original bytes. One set of searches reduces both texts to comparable scalars and
 * accepts matches only on whole-character bounds. CaselessTerm instead folds the term once and
 * leaves the search to TableReduction. Normalisation and lower-casing call ICU directly and encode
 * the result back to UTF-8.
 */
#include "MeetingCore/UnicodeText.hpp"

#include "MeetingCore/IcuText.hpp"
#include "MeetingCore/LatinReduction.hpp"
#include "MeetingCore/ReducedText.hpp"
#include "MeetingCore/ScalarReduction.hpp"
#include "MeetingCore/TableReduction.hpp"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>

namespace varnelo {
namespace {

using IcuText::check;
using IcuText::certainBoundary;
using IcuText::decode;
using IcuText::forEachScalar;
using IcuText::normalizer;
using IcuText::orderMarks;
using IcuText::Utf16Text;
using IcuText::visitCharactersOfPiece;

std::string encode(const icu::UnicodeString& units) {
    std::string result;
    units.toUTF8String(result);
    return result;
}

// Calls visit(begin, end) with the UTF-16 bounds of every character until it returns false.
template <typename Visit>
void forEachCharacter(const Utf16Text& text, Visit&& visit) {
    const std::int32_t length = text.units.length();
    std::int32_t pieceBegin = 0;
    for (std::int32_t index = 0; index < length;) {
        const UChar32 scalar = text.units.char32At(index);
        // U16_LENGTH is 2 for scalars above U+FFFF, so index always lands on the start of a
        // scalar.
        const std::int32_t next = index + U16_LENGTH(scalar);
        // The text is cut into pieces where certainBoundary reports a boundary between two
        // neighbouring scalars, and only then is each piece split into characters; the final
        // scalar always closes the last piece.
        if (next == length || certainBoundary(scalar, text.units.char32At(next))) {
            // A false return from visit ends the walk, and no later piece is visited.
            if (!visitCharactersOfPiece(text.units, pieceBegin, next, visit)) {
                return;
            }
            pieceBegin = next;
        }
        index = next;
    }
}

// Space, line and paragraph separators plus TAB, LF, VT, FF, CR and NEL count as trimmable.
bool isTrimmed(UChar32 scalar) {
    switch (u_charType(scalar)) {
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    default:
        return scalar == 0x09 || (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85;
    }
}

// LF, VT, FF, CR, NEL and the Unicode line and paragraph separators; unlike isTrimmed, spaces do
// not count.
bool isLineBreak(UChar32 scalar) {
    return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029;
}

bool isWhiteSpace(UChar32 scalar) { return u_isUWhiteSpace(scalar); }

// The pieces of the text between characters whose first scalar is a separator, as original bytes.
std::vector<std::string> splitAtCharacters(std::string_view text, bool (*isSeparator)(UChar32)) {
    const Utf16Text decoded = decode(text);
    std::vector<std::string> pieces;
    std::size_t pieceBegin = 0;
    // Empty pieces are dropped, so separators at either end or in runs yield no empty strings;
    // e.g. " a  b " gives "a" and "b".
    const auto closePiece = [&](std::size_t pieceEnd) {
        if (pieceEnd > pieceBegin) {
            pieces.emplace_back(text.substr(pieceBegin, pieceEnd - pieceBegin));
        }
    };
    forEachCharacter(decoded, [&](std::int32_t begin, std::int32_t end) {
        // Only a character's first scalar is tested, and a matching character is removed whole,
        // with any mark that belongs to it.
        if (isSeparator(decoded.units.char32At(begin))) {
            // byteOffsets maps UTF-16 indexes back to UTF-8 positions, so the pieces are copied
            // from the original bytes.
            closePiece(decoded.byteOffsets[begin]);
            pieceBegin = decoded.byteOffsets[end];
        }
        return true;
    });
    closePiece(text.size());
    return pieces;
}

// Decodes, normalises in the given ICU mode, passes the status to check and encodes back to UTF-8.
std::string normalized(std::string_view text, UNormalization2Mode mode) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString result = normalizer(mode).normalize(decode(text).units, status);
    check(status, "normalization");
    return encode(result);
}

// A text reduced to the scalars that a comparison looks at, each remembering the character of
// the original text it came from, so that matches map back to whole original characters.
struct ComparableText {
    // The reduced scalars of all characters, in text order.
    std::vector<UChar32> scalars;
    // For each scalar, the index in characters of the original character it came from; always as
    // long as scalars.
    std::vector<std::size_t> characterOfScalar;
    // For each original character, its UTF-8 and UTF-16 bounds.
    std::vector<UnicodeText::Range> characters;

    // A scalar starts a character when it is the first one or its predecessor came from another
    // character.
    bool startsCharacter(std::size_t index) const {
        return index == 0 || characterOfScalar[index - 1] != characterOfScalar[index];
    }
    // end is one past a scalar; it lies on a character bound when it reaches the end or the next
    // scalar came from another character.
    bool endsCharacter(std::size_t end) const {
        return end == scalars.size() || characterOfScalar[end - 1] != characterOfScalar[end];
    }
};

// Each character's scalars are reduced in turn and may grow, shrink or vanish; a character that
// reduces to nothing still gets its entry in characters but owns no scalar.
ComparableText comparable(std::string_view text, const ScalarReduction& reduction) {
    const Utf16Text decoded = decode(text);
    ComparableText result;
    forEachCharacter(decoded, [&](std::int32_t begin, std::int32_t end) {
        const std::size_t firstScalar = result.scalars.size();
        for (std::int32_t index = begin; index < end;) {
            const UChar32 scalar = decoded.units.char32At(index);
            reduction.append(scalar, result.scalars);
            index += U16_LENGTH(scalar);
        }
        // Scalars below U+0300 are never marks.
        if (std::any_of(result.scalars.begin() + static_cast<std::ptrdiff_t>(firstScalar), result.scalars.end(),
                        [](UChar32 scalar) { return scalar >= 0x300; })) {
            // Only this character's scalars, from firstScalar on, are reordered; earlier
            // characters stay untouched.
            orderMarks(result.scalars, firstScalar);
        }
        // New scalars are tagged with characters.size() before the push below, which is exactly
        // this character's index; swapping the two lines would shift every tag by one.
        result.characterOfScalar.resize(result.scalars.size(), result.characters.size());
        result.characters.push_back({decoded.byteOffsets[begin], decoded.byteOffsets[end],
                                     static_cast<std::size_t>(begin), static_cast<std::size_t>(end)});
        return true;
    });
    return result;
}

// Occurrences of the needle that cover whole characters of the text, without overlaps.
std::vector<UnicodeText::Range> find(const ComparableText& text, const std::vector<UChar32>& needle,
                                     bool firstOnly) {
    std::vector<UnicodeText::Range> found;
    // An empty needle finds nothing, and so does a needle longer than the text.
    if (needle.empty() || needle.size() > text.scalars.size()) {
        return found;
    }
    const std::size_t last = text.scalars.size() - needle.size();
    for (std::size_t index = 0; index <= last;) {
        const std::size_t end = index + needle.size();
        // A match counts only when it starts and ends on character bounds; e.g. if one character
        // reduces to two scalars, a needle matching only the first of them is rejected there.
        if (text.startsCharacter(index) && text.endsCharacter(end) &&
            std::equal(needle.begin(), needle.end(), text.scalars.begin() + static_cast<std::ptrdiff_t>(index))) {
            // The range is widened to the whole original characters holding the first and the last
            // matched scalar.
            const UnicodeText::Range& first = text.characters[text.characterOfScalar[index]];
            const UnicodeText::Range& final = text.characters[text.characterOfScalar[end - 1]];
            found.push_back({first.begin, final.end, first.utf16Begin, final.utf16End});
            if (firstOnly) {
                break;
            }
            // The search resumes after the match, so matches never overlap; e.g. the needle "aa"
            // in the scalars "aaa" is found only at 0.
            index = end;
        } else {
            ++index;
        }
    }
    return found;
}

}  // namespace

// Counts characters as forEachCharacter splits them, not bytes or scalars.
std::size_t UnicodeText::characterCount(std::string_view text) {
    std::size_t count = 0;
    forEachCharacter(decode(text), [&](std::int32_t, std::int32_t) {
        ++count;
        return true;
    });
    return count;
}

// Keeps the bytes up to the end of the count-th character: a count of 0 gives an empty string, and
// a count past the end gives the whole text.
std::string UnicodeText::firstCharacters(std::string_view text, std::size_t count) {
    const Utf16Text decoded = decode(text);
    std::size_t kept = 0;
    std::size_t end = 0;
    forEachCharacter(decoded, [&](std::int32_t, std::int32_t characterEnd) {
        if (kept == count) {
            return false;
        }
        ++kept;
        end = decoded.byteOffsets[characterEnd];
        return true;
    });
    return std::string(text.substr(0, end));
}

// Visits every character and keeps the start of the last one; an empty text leaves begin at its
// size and gives an empty string.
std::string UnicodeText::lastCharacter(std::string_view text) {
    const Utf16Text decoded = decode(text);
    std::size_t begin = text.size();
    forEachCharacter(decoded, [&](std::int32_t characterBegin, std::int32_t) {
        begin = decoded.byteOffsets[static_cast<std::size_t>(characterBegin)];
        return true;
    });
    return std::string(text.substr(begin));
}

// begin ends up at the first non-trimmed scalar and end after the last; a text of only trimmed
// scalars keeps begin >= end and gives an empty string.
std::string UnicodeText::trimmed(std::string_view text) {
    std::size_t begin = text.size();
    std::size_t end = 0;
    forEachScalar(text, [&](UChar32 scalar, std::size_t scalarBegin, std::size_t scalarEnd) {
        if (!isTrimmed(scalar)) {
            begin = std::min(begin, scalarBegin);
            end = scalarEnd;
        }
    });
    return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

// Control (Cc) and format (Cf) characters both count; every scalar is still visited after a find.
bool UnicodeText::containsControlCharacter(std::string_view text) {
    bool found = false;
    forEachScalar(text, [&](UChar32 scalar, std::size_t, std::size_t) {
        const std::int8_t type = u_charType(scalar);
        found = found || type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
    });
    return found;
}

bool UnicodeText::containsLineBreak(std::string_view text) {
    // Line breaks are grapheme controls: inside a character only LF follows CR, itself a line
    // break, so looking at every scalar is the same as looking at first scalars.
    bool found = false;
    forEachScalar(text, [&](UChar32 scalar, std::size_t, std::size_t) { found = found || isLineBreak(scalar); });
    return found;
}

std::vector<std::string> UnicodeText::splitAtWhiteSpace(std::string_view text) {
    return splitAtCharacters(text, isWhiteSpace);
}

// Joins the words with single spaces, so leading and trailing whitespace vanish and each run of
// whitespace becomes one space.
std::string UnicodeText::collapsingWhiteSpace(std::string_view text) {
    std::string result;
    for (const std::string& word : splitAtWhiteSpace(text)) {
        result += result.empty() ? "" : " ";
        result += word;
    }
    return result;
}

std::vector<std::string> UnicodeText::splitAtLineBreaks(std::string_view text) {
    return splitAtCharacters(text, isLineBreak);
}

// Lower-cases with the root locale, so no language-specific mapping applies.
std::string UnicodeText::lowercased(std::string_view text) {
    icu::UnicodeString units = decode(text).units;
    return encode(units.toLower(icu::Locale::getRoot()));
}

// Copies each scalar's original bytes, except a U+FFFD standing for bytes that were not an encoded
// U+FFFD, which is written out as a proper U+FFFD.
std::string UnicodeText::wellFormed(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    forEachScalar(text, [&](UChar32 scalar, std::size_t begin, std::size_t end) {
        if (scalar == 0xFFFD && text.substr(begin, end - begin) != "\uFFFD") {
            result += "\uFFFD";
        } else {
            result.append(text, begin, end - begin);
        }
    });
    return result;
}

std::string UnicodeText::nfc(std::string_view text) { return normalized(text, UNORM2_COMPOSE); }

// Byte-equal texts skip normalisation; otherwise their decomposed forms are compared.
bool UnicodeText::canonicallyEqual(std::string_view a, std::string_view b) {
    return a == b || normalized(a, UNORM2_DECOMPOSE) == normalized(b, UNORM2_DECOMPOSE);
}

// Stops at the first whole-character match of the canonically reduced part; an empty part finds
// nothing and gives false.
bool UnicodeText::containsCanonically(std::string_view text, std::string_view part) {
    const ScalarReduction& reduction = ScalarReduction::canonical();
    return !find(comparable(text, reduction), comparable(part, reduction).scalars, true).empty();
}

// The folded bytes depend on the locale's TableReduction.
std::string UnicodeText::foldedIgnoringCaseAndDiacritics(std::string_view text, Locale locale) {
    ReducedText reduced;
    TableReduction::of(locale).reduce(text, reduced);
    return std::string(reduced.bytes());
}

bool UnicodeText::equalIgnoringCaseAndDiacritics(std::string_view a, std::string_view b, Locale locale) {
    return foldedIgnoringCaseAndDiacritics(a, locale) == foldedIgnoringCaseAndDiacritics(b, locale);
}

// Folds the term and decides suitsLatinSearch_ once, so each later findIn and isIn reuses both.
UnicodeText::CaselessTerm::CaselessTerm(std::string_view term, Locale locale)
    : reduced_(foldedIgnoringCaseAndDiacritics(term, locale)),
      locale_(locale),
      suitsLatinSearch_(LatinReduction::suitsSearch(reduced_)) {}

// Collects every occurrence: false asks TableReduction::find for all, not the first only.
std::vector<UnicodeText::Range> UnicodeText::CaselessTerm::findIn(std::string_view text) const {
    std::vector<Range> found;
    TableReduction::find(text, reduced_, locale_, suitsLatinSearch_, false, found);
    return found;
}

bool UnicodeText::CaselessTerm::isIn(std::string_view text) const {
    // The filter asks this of every text on every keystroke: the list of the first occurrence
    // is kept, so that asking allocates nothing.
    thread_local std::vector<Range> first;
    // Cleared before each use, so a result left from an earlier call on this thread cannot count.
    first.clear();
    TableReduction::find(text, reduced_, locale_, suitsLatinSearch_, true, first);
    return !first.empty();
}

// Builds and folds a new CaselessTerm on every call, whereas a kept CaselessTerm folds its term
// once.
std::vector<UnicodeText::Range> UnicodeText::findIgnoringCaseAndDiacritics(std::string_view text,
                                                                           std::string_view term, Locale locale) {
    return CaselessTerm(term, locale).findIn(text);
}

bool UnicodeText::containsIgnoringCaseAndDiacritics(std::string_view text, std::string_view term, Locale locale) {
    return CaselessTerm(term, locale).isIn(text);
}

// Uses ICU's case- and diacritic-ignoring scalar reduction and the whole-character find, returning
// every non-overlapping match.
std::vector<UnicodeText::Range> UnicodeText::findIgnoringCaseAndDiacriticsThroughIcu(std::string_view text,
                                                                                     std::string_view term,
                                                                                     Locale locale) {
    const ScalarReduction& reduction = ScalarReduction::ignoringCaseAndDiacritics(locale);
    return find(comparable(text, reduction), comparable(term, reduction).scalars, false);
}

}  // namespace varnelo
