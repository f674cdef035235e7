#include "MeetingCore/UnicodeText.hpp"

#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace varnelo {
namespace {

using Locale = UnicodeText::Locale;

// Composed and decomposed spellings of the same words, and the grapheme clusters that are one
// character made of several scalars.
const std::string composedMueller = "M\u00FCller";
const std::string decomposedMueller = "Mu\u0308ller";
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";

TEST(UnicodeText, CountsUserPerceivedCharacters) {
    struct Case {
        std::string text;
        std::size_t characters;
    };
    const std::vector<Case> cases = {
        {"", 0},
        {"Protokoll", 9},
        {composedMueller, 6},
        {decomposedMueller, 6},
        {"e\u0301\u0323", 1},                  // two marks on one letter
        {family, 1},                           // emoji joined by U+200D
        {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2},  // two flags
        {"\U0001F44D\U0001F3FD", 1},           // emoji with skin tone
        {"\r\n", 1},
        {"\uAC01", 1},                         // Hangul syllable
        {"\u1100\u1161\u11A8", 1},             // the same syllable as jamo
        // Ill-formed UTF-8: every maximal ill-formed sequence is one U+FFFD.
        {"\xFF\xFE", 2},
        {"a\xE2\x82", 2},                      // truncated three-byte sequence
        {"\xC0\x80", 2},                       // overlong encoding
        {"\xED\xA0\x80", 3},                   // encoded surrogate
        {std::string("a\0b", 3), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UnicodeText::characterCount(c.text), c.characters);
    }
}

TEST(UnicodeText, CutsToTheFirstCharactersWithoutSplittingOne) {
    struct Case {
        std::string text;
        std::size_t count;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {decomposedMueller, 2, "Mu\u0308"},
        {composedMueller, 2, "M\u00FC"},
        {family + "x", 1, family},
        {"Termin", 100, "Termin"},
        {"Termin", 0, ""},
        {"", 3, ""},
        {"a\r\nb", 2, "a\r\n"},
        {"\xFF" "abc", 2, "\xFF" "a"},         // ill-formed bytes are kept as they were
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UnicodeText::firstCharacters(c.text, c.count), c.expected);
    }
}

TEST(UnicodeText, LastCharacterIsAWholeCharacter) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {decomposedMueller, "r"},
        {"Ende.\u0308", ".\u0308"},  // a mark joins the full stop into one character
        {"Frage?", "?"},
        {"x" + family, family},
        {"a\r\n", "\r\n"},
        {"", ""},
        {"abc\xFF", "\xFF"},
    };
    for (const auto& [text, last] : cases) EXPECT_EQ(UnicodeText::lastCharacter(text), last) << text;
}

TEST(UnicodeText, TrimsSeparatorsTabsAndLineBreaksOnly) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {" \t\n\v\f\r Titel \u0085", "Titel"},
        {"\u00A0\u2003\u3000Titel\u2028\u2029", "Titel"},  // Zs, Zl, Zp
        {"  Zwei  Worte  ", "Zwei  Worte"},
        {" \n\t ", ""},
        {"", ""},
        {"\u200BTitel\u200B", "\u200BTitel\u200B"},      // Cf, not white space
        {"\uFEFFTitel", "\uFEFFTitel"},
        {"\u200DTitel ", "\u200DTitel"},
        {"\x1FTitel", "\x1FTitel"},                       // a control outside the set
        {" \xFF ", "\xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UnicodeText::trimmed(c.text), c.expected);
        EXPECT_EQ(UnicodeText::isBlank(c.text), c.expected.empty());
    }
}

TEST(UnicodeText, FindsControlCharactersAndLineBreaks) {
    struct Case {
        std::string text;
        bool control;
        bool lineBreak;
    };
    const std::vector<Case> cases = {
        {"Grüße aus Köln", false, false},
        {"a\tb", true, false},
        {"a\nb", true, true},
        {"a\r\nb", true, true},
        {"a\vb", true, true},
        {"a\u0085b", true, true},
        {"a\u2028b", false, true},  // Zl: a line break but no control character
        {"a\u2029b", false, true},
        {"a\x7F" "b", true, false},
        {"a\u200Bb", true, false},  // zero-width space (Cf)
        {"\uFEFFab", true, false},  // byte-order mark (Cf)
        {"a\u00ADb", true, false},  // soft hyphen (Cf)
        {family, true, false},      // its joiners are Cf
        {"\U0001F44D\U0001F3FD", false, false},
        {"\xFF\xFE", false, false},  // ill-formed bytes read as U+FFFD (So)
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UnicodeText::containsControlCharacter(c.text), c.control);
        EXPECT_EQ(UnicodeText::containsLineBreak(c.text), c.lineBreak);
    }
}

TEST(UnicodeText, SplitsAtWhiteSpaceCharacters) {
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {"  Anna \t\n  Maria  ", {"Anna", "Maria"}},
        {"", {}},
        {" \u2028\t ", {}},
        {"a\u00A0b\u3000c\u2009d", {"a", "b", "c", "d"}},  // no-break, ideographic, thin space
        {"a\u200Bb", {"a\u200Bb"}},                        // U+200B has no White_Space property
        {"x \u0301y", {"x", "y"}},  // a space carrying a mark is still a white-space character
        {"a\xFF b", {"a\xFF", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UnicodeText::splitAtWhiteSpace(c.text), c.words);
    }
    EXPECT_EQ(UnicodeText::collapsingWhiteSpace("\tHans \n\n Peter\u00A0M\u00FCller  "), "Hans Peter M\u00FCller");
    EXPECT_EQ(UnicodeText::collapsingWhiteSpace(" \n "), "");
}

TEST(UnicodeText, SplitsAtLineBreaksKeepingOtherWhiteSpace) {
    EXPECT_EQ(UnicodeText::splitAtLineBreaks("Zeile 1\n\nZeile 2\r\nZeile 3\u2028 Zeile 4 \u0085"),
              (std::vector<std::string>{"Zeile 1", "Zeile 2", "Zeile 3", " Zeile 4 "}));
    EXPECT_EQ(UnicodeText::splitAtLineBreaks("\n\r\n"), std::vector<std::string>{});
    EXPECT_EQ(UnicodeText::splitAtLineBreaks("ohne\tUmbruch"), std::vector<std::string>{"ohne\tUmbruch"});
}

TEST(UnicodeText, LowerCasesWithTheRootMapping) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"ÄÖÜ Straße STRASSE", "äöü straße strasse"},
        {"\u1E9E", "\u00DF"},                // capital sharp s
        {"I", "i"},                          // never the Turkish dotless i
        {"\u0130", "i\u0307"},               // capital I with dot: i and a combining dot
        {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},  // final sigma
        {"\uFF21\uFF22", "\uFF41\uFF42"},    // full-width stays full-width
        {"A\xFF" "B", "a\uFFFD" "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UnicodeText::lowercased(c.text), c.expected);
    }
}

TEST(UnicodeText, ReplacesIllFormedBytesAndKeepsEverythingElse) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {decomposedMueller, decomposedMueller},  // no normalisation
        {"\uFFFD\u00E4\U0001F600", "\uFFFD\u00E4\U0001F600"},
        {"a\xFF\xFE" "b", "a\uFFFD\uFFFD" "b"},
        {"a\xE2\x82", "a\uFFFD"},               // a cut sequence is one replacement
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate is no scalar
        {"\xC0\xAF", "\uFFFD\uFFFD"},           // overlong
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UnicodeText::wellFormed(c.text), c.expected);
    }
}

TEST(UnicodeText, ComparesUnderCanonicalEquivalence) {
    struct Case {
        std::string a;
        std::string b;
        bool equal;
    };
    const std::vector<Case> cases = {
        {composedMueller, decomposedMueller, true},
        {composedMueller, "Muller", false},
        {composedMueller, "m\u00FCller", false},     // case counts
        {"\u212B", "\u00C5", true},                  // Angstrom sign and A with ring
        {"q\u0307\u0323", "q\u0323\u0307", true},    // marks in either order
        {"\uFB01", "fi", false},                     // compatibility is not canonical
        {"\uFF21", "A", false},
        {"\xFF", "\uFFFD", true},                    // ill-formed bytes read as U+FFFD
        {"", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(UnicodeText::canonicallyEqual(c.a, c.b), c.equal);
        EXPECT_EQ(UnicodeText::nfc(c.a) == UnicodeText::nfc(c.b), c.equal);
    }
    EXPECT_EQ(UnicodeText::nfc(decomposedMueller), composedMueller);
    EXPECT_EQ(UnicodeText::nfc("a\xE2\x82"), "a\uFFFD");
}

TEST(UnicodeText, ContainsCanonicallyEquivalentWholeCharacters) {
    struct Case {
        std::string text;
        std::string part;
        bool found;
    };
    const std::vector<Case> cases = {
        {"Herr " + decomposedMueller + " kommt", "\u00FC", true},
        {"Herr " + composedMueller + " kommt", "u\u0308ller k", true},
        {composedMueller, "u", false},           // half of a character
        {decomposedMueller, "Mu", false},
        {composedMueller, "m\u00FCller", false},  // case-sensitive
        {"q\u0323\u0307x", "q\u0307\u0323", true},
        {"x" + family, "\U0001F469", false},     // inside a joined emoji
        {"x" + family + "y", family + "y", true},
        {"\uAC01", "\uAC00", false},             // a syllable inside a longer one
        {"Termin am Montag", "am Mon", true},
        {"Termin", "", false},
        {"", "", false},
        {"a\xFF" "b", "\xFF" "b", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.part);
        EXPECT_EQ(UnicodeText::containsCanonically(c.text, c.part), c.found);
    }
}

TEST(UnicodeText, EqualityIgnoresCaseAndDiacriticsButNothingElse) {
    struct Case {
        std::string a;
        std::string b;
        bool equal;
    };
    // German folds exactly like the root locale, so every row holds for both.
    const std::vector<Case> cases = {
        {composedMueller, "M\u00DCLLER", true},
        {composedMueller, decomposedMueller, true},
        {composedMueller, "MULLER", true},
        {"Mueller", composedMueller, false},      // no transliteration of umlauts
        {"Stra\u00DFe", "STRASSE", true},
        {"Stra\u00DFe", "strasse", true},
        {"\u1E9E", "ss", true},
        {"Cr\u00E8me Br\u00FBl\u00E9e", "creme brulee", true},
        {"\u212Bngstr\u00F6m", "angstrom", true},
        {"Istanbul", "\u0131stanbul", false},     // dotless i stays a different letter
        {"\u0130stanbul", "istanbul", true},      // dotted capital I is i with a diacritic
        {"I", "\u0131", false},
        {"\uFF21\uFF22\uFF23", "ABC", false},     // full-width is not folded to ASCII
        {"\uFF21\uFF22\uFF23", "\uFF41\uFF42\uFF43", true},
        {"\uFF76", "\u30AB", false},              // half-width katakana
        {"a\u200Bb", "ab", false},                // format characters count
        {"\u00D8", "O", false},                   // a stroke is part of the letter
        {"Kunde", "kunde ", false},
        {"\xFF", "\uFFFD", true},
    };
    for (const Locale locale : {Locale::root, Locale::german}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.a + " / " + c.b);
            EXPECT_EQ(UnicodeText::equalIgnoringCaseAndDiacritics(c.a, c.b, locale), c.equal);
            EXPECT_EQ(UnicodeText::foldedIgnoringCaseAndDiacritics(c.a, locale) ==
                          UnicodeText::foldedIgnoringCaseAndDiacritics(c.b, locale),
                      c.equal);
        }
    }
    EXPECT_EQ(UnicodeText::foldedIgnoringCaseAndDiacritics("Dat\u00FCm", Locale::german), "datum");
    EXPECT_EQ(UnicodeText::foldedIgnoringCaseAndDiacritics("ZUSAMMENFASSUNG", Locale::german), "zusammenfassung");
}

// The pieces of the text that the ranges cover, to read the expectations as words.
std::vector<std::string> coveredPieces(const std::string& text, const std::vector<UnicodeText::Range>& ranges) {
    std::vector<std::string> pieces;
    for (const UnicodeText::Range& range : ranges) {
        EXPECT_LE(range.begin, range.end);
        EXPECT_LE(range.end, text.size());
        pieces.push_back(text.substr(range.begin, range.end - range.begin));
    }
    return pieces;
}

TEST(UnicodeText, FindsEveryOccurrenceIgnoringCaseAndDiacritics) {
    struct Case {
        std::string text;
        std::string term;
        std::vector<std::string> found;
    };
    const std::vector<Case> cases = {
        {composedMueller + " trifft MULLER und " + decomposedMueller, "muller",
         {composedMueller, "MULLER", decomposedMueller}},
        {"Muller", "M\u00DCLLER", {"Muller"}},
        {"Besprechungsprotokoll", "PROTOKOLL", {"protokoll"}},
        {"aaaaa", "aa", {"aa", "aa"}},           // no overlaps
        {"Strasse und Stra\u00DFe", "stra\u00DFe", {"Strasse", "Stra\u00DFe"}},
        {"Stra\u00DFe", "s", {"S"}},             // never half of the ß
        {"Cafe\u0301", "cafe", {"Cafe\u0301"}},  // the ignored mark belongs to the match
        {"Cafe", "caf\u00E9", {"Cafe"}},
        {"AB ab \uFF21\uFF22 \uFF41\uFF42", "\uFF21\uFF22", {"\uFF21\uFF22", "\uFF41\uFF42"}},
        {"\u0131stanbul Istanbul \u0130stanbul", "istanbul", {"Istanbul", "\u0130stanbul"}},
        {"x" + family + "y", "\U0001F469", {}},  // inside a joined emoji
        {"x" + family + "y", family, {family}},
        {"Termin", "", {}},
        {"Termin", "\u0301", {}},                // a term of only a diacritic
        {"", "termin", {}},
        {"a\xFF" "b " + composedMueller + "\xE2\x82", "m\u00FCller", {composedMueller}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.term);
        const auto ranges = UnicodeText::findIgnoringCaseAndDiacritics(c.text, c.term, Locale::german);
        EXPECT_EQ(coveredPieces(c.text, ranges), c.found);
        EXPECT_EQ(UnicodeText::containsIgnoringCaseAndDiacritics(c.text, c.term, Locale::german), !c.found.empty());
    }
}

TEST(UnicodeText, FoundRangesCountBytesAndUtf16Units) {
    // U+1F600 is four bytes and two UTF-16 units, ü and ß two bytes and one unit each.
    const std::string text = "\U0001F600 Gr\u00FC\u00DFe, gr\u00FCsse";
    const auto ranges = UnicodeText::findIgnoringCaseAndDiacritics(text, "GRUSSE", Locale::german);
    const std::vector<UnicodeText::Range> expected = {{5, 12, 3, 8}, {14, 21, 10, 16}};
    EXPECT_EQ(ranges, expected);

    // Ill-formed bytes count as one UTF-16 unit (their U+FFFD) per maximal sequence.
    const std::string broken = "\xFF\xE2\x82x M\u00FCller";
    EXPECT_EQ(UnicodeText::findIgnoringCaseAndDiacritics(broken, "muller", Locale::root),
              (std::vector<UnicodeText::Range>{{5, 12, 4, 10}}));
}


// Runs both searches, the table-driven one and the one asking ICU about every scalar, and
// reports where they differ.
void expectSameAsThroughIcu(const std::string& text, const std::string& term) {
    for (const Locale locale : {Locale::root, Locale::german}) {
        const auto reference = UnicodeText::findIgnoringCaseAndDiacriticsThroughIcu(text, term, locale);
        EXPECT_EQ(UnicodeText::findIgnoringCaseAndDiacritics(text, term, locale), reference)
            << "\"" << term << "\" in \"" << text << "\"";
        EXPECT_EQ(UnicodeText::containsIgnoringCaseAndDiacritics(text, term, locale), !reference.empty())
            << "\"" << term << "\" in \"" << text << "\"";
    }
}

TEST(UnicodeText, TableDrivenSearchFindsExactlyWhatIcuFindsScalarByScalar) {
    const std::vector<std::string> texts = {
        "",
        "M\u00FCller, MU\u0308LLER und Mu\u0308ller treffen Muller und M\u00DCLLER",
        "Stra\u00DFe STRASSE Strasse \u1E9E Ma\u00DFe und Masse, gr\u00FC\u00DFe Gr\u00FCsse",
        "\u0130stanbul \u0131stanbul Istanbul istanbul I\u0307stanbul",
        "\uFB01nanzen \uFB00 \uFB03zient \uFB06ehen \u0149",
        "x" + family + "y \U0001F44D\U0001F3FD Daumen \U0001F600",
        "Cafe\u0301 CAF\u00C9 cafe\u0301\u0327 \u00C5ngstr\u00F6m A\u030Angstro\u0308m \u212Bngstr\u00F6m",
        "a\xFF" "b\xE2\x82 M\u00FCller\xC0\xAF \xED\xA0\x80z\xF4\x90\x80\x80",
        "\r\nZeile\r\n\u0308x\r\r\n\n\r",
        "\u0301\u0301am Anfang \u0301",
        "\u03A9\u03BC\u03AD\u03B3\u03B1 \u038C\u039C\u0395\u0393\u0391 \u03C2 \u03C3 \u03A3 \u1FB3 \u1FBC \u0345",
        "\uD55C\uAD6D\uC5B4 \u1112\u1161\u11AB\uAD6D\uC5B4",
        "\uFF21\uFF22\uFF23 abc \uFF76 \u30AB",
        "\u01F0 J\u030C \u1E9B\u0323 \u00AD soft a\u200Bb x\u200Dy",
        "\u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F \u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22",
        "The quick brown fox jumps over the lazy dog; THE QUICK BROWN FOX\tJUMPS.",
        // Eight-byte runs of ASCII ending in a CR, before an LF, a mark or a letter beyond U+02FF.
        "abcdefg\r\nijklmnop\rqrstuvwx\r\nABCDEFGH\u0301 abcdefghi\u0308 ABCDEFGH\u2013abcdefgh\u00FC",
        "\u2026\u201EZitat\u201C \u2013 Ende \u20AC 5 \u00BD \u2122",
    };
    std::vector<std::string> terms = {
        "",     " ",        "muller", "M\u00DCLLER", "mu\u0308ller", "ss",     "s",      "strasse",
        "\u00DF", "\u1E9E", "i",      "I",           "\u0131",       "\u0130", "fi",     "ffi",
        "\uFB01", family,   "\U0001F44D", "e",       "\u00E9",       "\u0301", "\r\n",   "\n",
        "\r",   "a",        "zeile",  "\u03C9",      "\u03C3",       "\u03B1\u03B9", "\uD55C", "\u1112",
        "j",    "st",       "grusse", "x",           "\xFF",         "\uFFFD", "the",    "fox j",
        "ende", "\u201E",   "\uFF41\uFF42\uFF43", "angstrom", "\u0915", "o\u0308", "b",  "ab",
    };
    // Every letter alone, so that each character of the texts ends some occurrence.
    for (char letter = 'a'; letter <= 'z'; ++letter) terms.emplace_back(1, letter);
    for (const std::string& text : texts) {
        for (const std::string& term : terms) expectSameAsThroughIcu(text, term);
        // Every text also as a term: whole texts, and texts inside longer ones.
        for (const std::string& other : texts) expectSameAsThroughIcu(text + " " + text, other);
    }
}

TEST(UnicodeText, SearchInLongLatinTextsAgreesWithIcuWhereverThePiecesFall) {
    // Latin text is searched sixteen and thirty-two bytes at a time: occurrences, two-byte
    // letters, ill-formed bytes and characters beyond Latin fall on every place of those blocks
    // and across their borders, in texts of every length around them.
    const std::vector<std::string> latin = {
        "a", "M", "u", "L", "l", "e", "R", "r", " ", "S", "s", "\t", "\n", std::string(1, '\0'),
        "\u00FC", "\u00DC", "\u00DF", "\u00E9", "\u0133", "\u01C6", "\u0130", "\u0131", "\u02B0", "\u00AD", "\u00B5"};
    const std::vector<std::string> disturbing = {
        "\u0301", "\u1E3F", "\r\n", "\r", "\xC3", "\x80", "\xC0\x80", "\xCC", "\u2013", "\U0001F600", "\uFF4D"};
    const std::vector<std::string> terms = {"muller", "M\u00DCLLER", "u", "ss", "\u00DF", "ij", "dz", "i", "m", "mu",
                                            "ull", "lu", "e", "r s", "\u02B0", "\u00B5"};
    std::mt19937 random(20261214);
    const auto pick = [&](const std::vector<std::string>& pieces) {
        return pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    };
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int pieces = std::uniform_int_distribution<int>(1, 70)(random);
        for (int piece = 0; piece < pieces; ++piece) {
            text += round % 3 == 0 && piece == pieces / 2 ? pick(disturbing) : pick(latin);
            if (piece % 5 == 0) text += "M\u00FCller";
        }
        for (const std::string& term : terms) expectSameAsThroughIcu(text, term);
    }
}

TEST(UnicodeText, TableDrivenSearchAgreesWithIcuOnEveryScalarOfTheCommonBlocks) {
    // Latin, Greek, Cyrillic, the marks, Indic and South-East Asian scripts, punctuation and
    // symbols, presentation forms and half-width forms, emoji; each scalar between letters and
    // searched for on its own and next to them.
    const std::vector<std::pair<UChar32, UChar32>> blocks = {
        {0x0000, 0x2FFF}, {0xAC00, 0xAC40}, {0xFB00, 0xFFFF}, {0x1D400, 0x1D420}, {0x1F300, 0x1FAFF}};
    for (const auto& [first, last] : blocks) {
        for (UChar32 scalar = first; scalar <= last; ++scalar) {
            if (scalar >= 0xD800 && scalar <= 0xDFFF) continue;
            std::string character(U8_LENGTH(scalar), '\0');
            std::size_t size = 0;
            U8_APPEND_UNSAFE(character.data(), size, scalar);
            const std::string text = "a" + character + "B\u00C4" + character;
            for (const std::string& term : {character, std::string("b"), "a" + character, character + "b"}) {
                expectSameAsThroughIcu(text, term);
            }
        }
    }
}

}  // namespace
}  // namespace varnelo
