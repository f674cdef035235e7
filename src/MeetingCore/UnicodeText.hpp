#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// Every text measure and comparison of the core, on UTF-8 text.
//
// A "character" is a user-perceived character (an extended grapheme cluster). Ill-formed
// UTF-8 never fails and never crashes: every maximal ill-formed byte sequence reads as one
// U+FFFD. Functions that return a piece of their input (trimmed, firstCharacters, the word
// and line splits) return the original bytes, so ill-formed bytes pass through unchanged;
// functions that build new text (lowercased, nfc, foldedIgnoringCaseAndDiacritics) write
// U+FFFD in their place.
class UnicodeText {
public:
    // The locale of a case- and diacritic-insensitive comparison: none (the root locale) or
    // German ("de_DE"). Width is never folded: full-width and half-width forms stay distinct.
    enum class Locale { root, german };

    // One occurrence found in a text, as half-open offsets into that text: bytes of the UTF-8
    // text, and the same positions counted in UTF-16 code units (the positions of QString and
    // of Qt's text documents, which highlighting works with). An occurrence always covers
    // whole characters, including marks that the comparison ignored.
    struct Range {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::size_t utf16Begin = 0;
        std::size_t utf16End = 0;
        bool operator==(const Range&) const = default;
    };

    // Characters (extended grapheme clusters).
    static std::size_t characterCount(std::string_view text);
    static std::string firstCharacters(std::string_view text, std::size_t count);
    // The last character (empty for an empty text).
    static std::string lastCharacter(std::string_view text);

    // Removes white space and line breaks at both ends: the separators Zs, Zl, Zp, tab,
    // U+000A to U+000D and U+0085.
    static std::string trimmed(std::string_view text);
    static bool isBlank(std::string_view text) { return trimmed(text).empty(); }

    // True when any scalar is of general category Cc or Cf (U+200B, U+200D, U+FEFF, tab, ...).
    static bool containsControlCharacter(std::string_view text);
    // True when any character starts with U+000A to U+000D, U+0085, U+2028 or U+2029.
    static bool containsLineBreak(std::string_view text);

    // The pieces between characters whose first scalar has the White_Space property, empty
    // pieces dropped; and those pieces joined with one U+0020.
    static std::vector<std::string> splitAtWhiteSpace(std::string_view text);
    static std::string collapsingWhiteSpace(std::string_view text);
    // The pieces between line-break characters (see containsLineBreak), empty pieces dropped.
    static std::vector<std::string> splitAtLineBreaks(std::string_view text);

    // The default (locale-independent) full lower-case mapping.
    static std::string lowercased(std::string_view text);
    // The text with every maximal ill-formed byte sequence replaced by U+FFFD and nothing else
    // changed: what may go into JSON and status lines when bytes came from outside.
    static std::string wellFormed(std::string_view text);

    // Canonical equivalence.
    static std::string nfc(std::string_view text);
    static bool canonicallyEqual(std::string_view a, std::string_view b);
    // Case-sensitive containment under canonical equivalence: U+00E4 occurs in U+0061 U+0308
    // and the reverse. A part is found only where it covers whole characters, so "a" does not
    // occur in "ä". An empty part is never found.
    static bool containsCanonically(std::string_view text, std::string_view part);

    // Comparison ignoring case and diacritics ("Müller" == "MULLER", "Straße" == "STRASSE").
    // The folded text is a comparison key only: equal keys mean equal texts under this rule.
    static std::string foldedIgnoringCaseAndDiacritics(std::string_view text, Locale locale);
    static bool equalIgnoringCaseAndDiacritics(std::string_view a, std::string_view b, Locale locale);
    // Every occurrence of `term` in `text` under the same rule, in text order and without
    // overlaps (the search goes on after the end of each occurrence). An occurrence starts and
    // ends at character boundaries; it may lie inside a longer word. An empty term, or one that
    // folds to nothing, is never found.
    static std::vector<Range> findIgnoringCaseAndDiacritics(std::string_view text, std::string_view term,
                                                            Locale locale);
    static bool containsIgnoringCaseAndDiacritics(std::string_view text, std::string_view term, Locale locale);
    // A term of those two searches folded once, for searching many texts.
    class CaselessTerm {
    public:
        CaselessTerm(std::string_view term, Locale locale);
        std::vector<Range> findIn(std::string_view text) const;
        bool isIn(std::string_view text) const;

    private:
        std::string reduced_;
        Locale locale_;
        bool suitsLatinSearch_;
    };
    // The same search made the slow way, asking ICU about every scalar of both texts instead of
    // reading the folding table filled from it: the reference the fast search must always agree
    // with.
    static std::vector<Range> findIgnoringCaseAndDiacriticsThroughIcu(std::string_view text, std::string_view term,
                                                                      Locale locale);
};

}  // namespace varnelo
