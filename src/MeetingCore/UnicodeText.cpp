#include "MeetingCore/UnicodeText.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

namespace varnelo {
namespace {

// ICU fails only when its built-in data is missing or memory runs out: a broken installation,
// not a condition of the text.
void check(UErrorCode status, const char* what) {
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

Utf16Text decode(std::string_view text) {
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

std::string encode(const icu::UnicodeString& units) {
    std::string result;
    units.toUTF8String(result);
    return result;
}

// Below U+0300 no scalar joins its neighbour into one character (no marks, joiners, prepended
// or regional-indicator scalars live there), so between two such scalars there is always a
// character boundary, except inside CR LF. Text is cut there into pieces that the grapheme rules
// can judge on their own; most pieces are one scalar and need no break iterator.
bool certainBoundary(UChar32 before, UChar32 after) {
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

// Calls visit(begin, end) with the UTF-16 bounds of every character until it returns false.
template <typename Visit>
void forEachCharacter(const Utf16Text& text, Visit&& visit) {
    const std::int32_t length = text.units.length();
    std::int32_t pieceBegin = 0;
    for (std::int32_t index = 0; index < length;) {
        const UChar32 scalar = text.units.char32At(index);
        const std::int32_t next = index + U16_LENGTH(scalar);
        if (next == length || certainBoundary(scalar, text.units.char32At(next))) {
            if (!visitCharactersOfPiece(text.units, pieceBegin, next, visit)) {
                return;
            }
            pieceBegin = next;
        }
        index = next;
    }
}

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

bool isLineBreak(UChar32 scalar) {
    return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029;
}

bool isWhiteSpace(UChar32 scalar) { return u_isUWhiteSpace(scalar); }

// The pieces of the text between characters whose first scalar is a separator, as original bytes.
std::vector<std::string> splitAtCharacters(std::string_view text, bool (*isSeparator)(UChar32)) {
    const Utf16Text decoded = decode(text);
    std::vector<std::string> pieces;
    std::size_t pieceBegin = 0;
    const auto closePiece = [&](std::size_t pieceEnd) {
        if (pieceEnd > pieceBegin) {
            pieces.emplace_back(text.substr(pieceBegin, pieceEnd - pieceBegin));
        }
    };
    forEachCharacter(decoded, [&](std::int32_t begin, std::int32_t end) {
        if (isSeparator(decoded.units.char32At(begin))) {
            closePiece(decoded.byteOffsets[begin]);
            pieceBegin = decoded.byteOffsets[end];
        }
        return true;
    });
    closePiece(text.size());
    return pieces;
}

const icu::Normalizer2& normalizer(UNormalization2Mode mode) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance = icu::Normalizer2::getInstance(nullptr, "nfc", mode, status);
    check(status, "normalizer");
    return *instance;
}

std::string normalized(std::string_view text, UNormalization2Mode mode) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString result = normalizer(mode).normalize(decode(text).units, status);
    check(status, "normalization");
    return encode(result);
}

// A text reduced to the scalars that a comparison looks at, each remembering the character of
// the original text it came from, so that matches map back to whole original characters.
struct ComparableText {
    std::vector<UChar32> scalars;
    std::vector<std::size_t> characterOfScalar;
    std::vector<UnicodeText::Range> characters;

    bool startsCharacter(std::size_t index) const {
        return index == 0 || characterOfScalar[index - 1] != characterOfScalar[index];
    }
    bool endsCharacter(std::size_t end) const {
        return end == scalars.size() || characterOfScalar[end - 1] != characterOfScalar[end];
    }
};

// How scalars are reduced before comparing: canonical decomposition only, or additionally the
// case folding of the locale with diacritical marks removed (the canonical caseless match).
class Reduction {
public:
    // Shared and immutable: making one builds an ICU locale, which costs more than reducing a
    // short text.
    static const Reduction& canonical() {
        static const Reduction reduction(std::nullopt);
        return reduction;
    }
    static const Reduction& ignoringCaseAndDiacritics(UnicodeText::Locale locale) {
        static const Reduction root(UnicodeText::Locale::root);
        static const Reduction german(UnicodeText::Locale::german);
        return locale == UnicodeText::Locale::german ? german : root;
    }

    void append(UChar32 scalar, std::vector<UChar32>& out) const {
        if (scalar < 0x80) {
            // ASCII has no decomposition and no marks; only its capitals fold.
            out.push_back(locale_ && scalar >= 'A' && scalar <= 'Z' ? scalar + ('a' - 'A') : scalar);
            return;
        }
        forEachDecomposed(scalar, [&](UChar32 decomposed) {
            if (!locale_) {
                out.push_back(decomposed);
                return;
            }
            forEachCaseFolded(decomposed, [&](UChar32 folded) {
                forEachDecomposed(folded, [&](UChar32 part) {
                    if (!isDiacriticalMark(part)) {
                        out.push_back(part);
                    }
                });
            });
        });
    }

private:
    explicit Reduction(std::optional<UnicodeText::Locale> locale)
        : locale_(locale), nfd_(normalizer(UNORM2_DECOMPOSE)) {
        if (locale_) {
            icuLocale_ = *locale_ == UnicodeText::Locale::german ? icu::Locale("de_DE") : icu::Locale::getRoot();
        }
    }

    template <typename Visit>
    void forEachDecomposed(UChar32 scalar, Visit&& visit) const {
        icu::UnicodeString decomposition;
        if (scalar < 0xC0 || !nfd_.getDecomposition(scalar, decomposition)) {
            visit(scalar);
            return;
        }
        forEachScalarOf(decomposition, visit);
    }

    // Lower-cases with the locale's rules, then folds: the locale matters only where its case
    // mapping differs from the root's (Turkic and Lithuanian, for example; German does not).
    template <typename Visit>
    void forEachCaseFolded(UChar32 scalar, Visit&& visit) const {
        if (scalar < 0x80) {
            visit(scalar >= 'A' && scalar <= 'Z' ? scalar + ('a' - 'A') : scalar);
            return;
        }
        icu::UnicodeString folded(scalar);
        folded.toLower(icuLocale_).foldCase();
        forEachScalarOf(folded, visit);
    }

    static bool isDiacriticalMark(UChar32 scalar) {
        return (U_GET_GC_MASK(scalar) & U_GC_M_MASK) != 0 && u_hasBinaryProperty(scalar, UCHAR_DIACRITIC);
    }

    template <typename Visit>
    static void forEachScalarOf(const icu::UnicodeString& units, Visit&& visit) {
        for (std::int32_t index = 0; index < units.length();) {
            const UChar32 scalar = units.char32At(index);
            visit(scalar);
            index += U16_LENGTH(scalar);
        }
    }

    std::optional<UnicodeText::Locale> locale_;
    const icu::Normalizer2& nfd_;
    icu::Locale icuLocale_;
};

// Puts every run of combining marks into canonical order, as decomposition leaves them unordered.
void orderMarks(std::vector<UChar32>& scalars, std::size_t begin) {
    while (begin < scalars.size()) {
        const auto isMark = [](UChar32 scalar) { return u_getCombiningClass(scalar) != 0; };
        const auto runBegin = std::find_if(scalars.begin() + static_cast<std::ptrdiff_t>(begin), scalars.end(), isMark);
        const auto runEnd = std::find_if_not(runBegin, scalars.end(), isMark);
        std::stable_sort(runBegin, runEnd,
                         [](UChar32 a, UChar32 b) { return u_getCombiningClass(a) < u_getCombiningClass(b); });
        begin = static_cast<std::size_t>(runEnd - scalars.begin());
    }
}

ComparableText comparable(std::string_view text, const Reduction& reduction) {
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
            orderMarks(result.scalars, firstScalar);
        }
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
    if (needle.empty() || needle.size() > text.scalars.size()) {
        return found;
    }
    const std::size_t last = text.scalars.size() - needle.size();
    for (std::size_t index = 0; index <= last;) {
        const std::size_t end = index + needle.size();
        if (text.startsCharacter(index) && text.endsCharacter(end) &&
            std::equal(needle.begin(), needle.end(), text.scalars.begin() + static_cast<std::ptrdiff_t>(index))) {
            const UnicodeText::Range& first = text.characters[text.characterOfScalar[index]];
            const UnicodeText::Range& final = text.characters[text.characterOfScalar[end - 1]];
            found.push_back({first.begin, final.end, first.utf16Begin, final.utf16End});
            if (firstOnly) {
                break;
            }
            index = end;
        } else {
            ++index;
        }
    }
    return found;
}

std::string encode(const std::vector<UChar32>& scalars) {
    icu::UnicodeString units;
    for (const UChar32 scalar : scalars) {
        units.append(scalar);
    }
    return encode(units);
}

}  // namespace

std::size_t UnicodeText::characterCount(std::string_view text) {
    std::size_t count = 0;
    forEachCharacter(decode(text), [&](std::int32_t, std::int32_t) {
        ++count;
        return true;
    });
    return count;
}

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

std::string UnicodeText::lastCharacter(std::string_view text) {
    const Utf16Text decoded = decode(text);
    std::size_t begin = text.size();
    forEachCharacter(decoded, [&](std::int32_t characterBegin, std::int32_t) {
        begin = decoded.byteOffsets[static_cast<std::size_t>(characterBegin)];
        return true;
    });
    return std::string(text.substr(begin));
}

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

std::string UnicodeText::lowercased(std::string_view text) {
    icu::UnicodeString units = decode(text).units;
    return encode(units.toLower(icu::Locale::getRoot()));
}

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

bool UnicodeText::canonicallyEqual(std::string_view a, std::string_view b) {
    return a == b || normalized(a, UNORM2_DECOMPOSE) == normalized(b, UNORM2_DECOMPOSE);
}

bool UnicodeText::containsCanonically(std::string_view text, std::string_view part) {
    const Reduction& reduction = Reduction::canonical();
    return !find(comparable(text, reduction), comparable(part, reduction).scalars, true).empty();
}

std::string UnicodeText::foldedIgnoringCaseAndDiacritics(std::string_view text, Locale locale) {
    return encode(comparable(text, Reduction::ignoringCaseAndDiacritics(locale)).scalars);
}

bool UnicodeText::equalIgnoringCaseAndDiacritics(std::string_view a, std::string_view b, Locale locale) {
    const Reduction& reduction = Reduction::ignoringCaseAndDiacritics(locale);
    return comparable(a, reduction).scalars == comparable(b, reduction).scalars;
}

std::vector<UnicodeText::Range> UnicodeText::findIgnoringCaseAndDiacritics(std::string_view text,
                                                                           std::string_view term, Locale locale) {
    const Reduction& reduction = Reduction::ignoringCaseAndDiacritics(locale);
    return find(comparable(text, reduction), comparable(term, reduction).scalars, false);
}

bool UnicodeText::containsIgnoringCaseAndDiacritics(std::string_view text, std::string_view term, Locale locale) {
    const Reduction& reduction = Reduction::ignoringCaseAndDiacritics(locale);
    return !find(comparable(text, reduction), comparable(term, reduction).scalars, true).empty();
}

}  // namespace varnelo
