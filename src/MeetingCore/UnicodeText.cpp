#include "MeetingCore/UnicodeText.hpp"

#include "MeetingCore/ByteClasses.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <tuple>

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

// The reduction of every scalar under one locale, asked from ICU once per block of 256 scalars
// the first time a text holds one of them: ICU's case mapping of one scalar costs more than all
// the rest of a search does per character.
class ReductionTable {
public:
    // A scalar's reduction as UTF-8. It is `direct` when it may be copied into a reduced text as
    // it stands: it fits, and it holds no combining mark that canonical ordering could move.
    struct Entry {
        std::uint8_t size = 0;
        bool direct = false;
        std::array<char, 14> bytes{};
    };

    explicit ReductionTable(const Reduction& reduction) : reduction_(reduction) {}

    const Entry& operator[](UChar32 scalar) const {
        const auto index = static_cast<std::size_t>(scalar) >> blockBits;
        const Block* block = blocks_[index].load(std::memory_order_acquire);
        return (*(block ? block : fill(index)))[static_cast<std::size_t>(scalar) & (blockSize - 1)];
    }

private:
    static constexpr unsigned blockBits = 8;
    static constexpr std::size_t blockSize = std::size_t{1} << blockBits;
    using Block = std::array<Entry, blockSize>;

    const Block* fill(std::size_t index) const {
        const std::lock_guard lock(filling_);
        if (const Block* block = blocks_[index].load(std::memory_order_acquire)) {
            return block;
        }
        auto block = std::make_unique<Block>();
        std::vector<UChar32> reduced;
        for (std::size_t offset = 0; offset < blockSize; ++offset) {
            reduced.clear();
            reduction_.append(static_cast<UChar32>((index << blockBits) | offset), reduced);
            (*block)[offset] = entryOf(reduced);
        }
        blocks_[index].store(block.get(), std::memory_order_release);
        return owned_.emplace_back(std::move(block)).get();
    }

    static Entry entryOf(const std::vector<UChar32>& reduced) {
        Entry entry;
        std::size_t size = 0;
        for (const UChar32 scalar : reduced) {
            if (size + U8_LENGTH(scalar) > entry.bytes.size() || u_getCombiningClass(scalar) != 0) {
                return Entry{};
            }
            U8_APPEND_UNSAFE(entry.bytes.data(), size, scalar);
        }
        entry.size = static_cast<std::uint8_t>(size);
        entry.direct = true;
        return entry;
    }

    const Reduction& reduction_;
    mutable std::array<std::atomic<const Block*>, ((UCHAR_MAX_VALUE + 1) >> blockBits)> blocks_{};
    mutable std::mutex filling_;
    mutable std::vector<std::unique_ptr<Block>> owned_;
};

// A text reduced for comparison, as UTF-8, with the way back to the original text. Most
// characters are one ASCII byte that reduces to one byte and counts one UTF-16 unit; every other
// character is noted as a span: where its reduction lies and where it lies in the original, in
// bytes and in UTF-16 units. Between spans, reduced and original positions move in step. The
// buffers only grow, so a reduction kept for the next text allocates nothing.
class ReducedText {
public:
    struct Span {
        std::size_t reducedBegin;
        std::size_t reducedEnd;
        std::size_t begin;
        std::size_t end;
        std::size_t utf16Begin;
        std::size_t utf16End;
    };

    // The bytes a table entry copies at once, whatever its size.
    static constexpr std::size_t maxDirectSize = std::tuple_size_v<decltype(ReductionTable::Entry::bytes)>;

    void start() {
        size_ = 0;
        utf16Lag_ = 0;
        spans_.clear();
    }

    std::string_view bytes() const { return {bytes_.data(), size_}; }

    // Raw room for the loop that appends ASCII characters and table entries.
    char* room(std::size_t more) {
        if (size_ + more > bytes_.size()) {
            bytes_.resize(2 * (size_ + more));
        }
        return bytes_.data();
    }
    void grow(std::size_t size) { size_ = size; }

    // The reduction of one character that is no single ASCII byte: `bytes` appended since
    // `reducedBegin`, from the original bytes [begin, end) of `utf16Length` units.
    void addSpan(std::size_t reducedBegin, std::size_t begin, std::size_t end, std::size_t utf16Length) {
        const std::size_t utf16Begin = begin - utf16Lag_;
        spans_.push_back({reducedBegin, size_, begin, end, utf16Begin, utf16Begin + utf16Length});
        utf16Lag_ = end - (utf16Begin + utf16Length);
    }
    void append(UChar32 scalar) {
        room(U8_MAX_LENGTH);
        U8_APPEND_UNSAFE(bytes_.data(), size_, scalar);
    }

    // Whether a character of the original text begins (or the text ends) at reduced byte `at`:
    // `at` falls inside no span.
    bool isBoundary(std::size_t at) const {
        const auto span = spanEndingAfter(at);
        return span == spans_.end() || span->reducedBegin >= at;
    }

    // Where the character holding reduced byte `at` begins in the original, and where the
    // character holding byte `last` ends: byte offsets and UTF-16 offsets.
    std::pair<std::size_t, std::size_t> characterBegin(std::size_t at) const {
        const auto span = spanEndingAfter(at);
        if (span != spans_.end() && span->reducedBegin <= at) {
            return {span->begin, span->utf16Begin};
        }
        return asciiPosition(span, at);
    }
    std::pair<std::size_t, std::size_t> characterEnd(std::size_t last) const {
        const auto span = spanEndingAfter(last);
        if (span != spans_.end() && span->reducedBegin <= last) {
            return {span->end, span->utf16End};
        }
        const auto [begin, utf16Begin] = asciiPosition(span, last);
        return {begin + 1, utf16Begin + 1};
    }

private:
    std::vector<Span>::const_iterator spanEndingAfter(std::size_t at) const {
        return std::upper_bound(spans_.begin(), spans_.end(), at,
                                [](std::size_t position, const Span& span) { return position < span.reducedEnd; });
    }
    // The original position of the ASCII character at reduced byte `at`, moving in step from the
    // span before `next` (or from the start).
    std::pair<std::size_t, std::size_t> asciiPosition(std::vector<Span>::const_iterator next, std::size_t at) const {
        if (next == spans_.begin()) {
            return {at, at};
        }
        const Span& before = *std::prev(next);
        return {before.end + (at - before.reducedEnd), before.utf16End + (at - before.reducedEnd)};
    }

    std::vector<char> bytes_;
    std::size_t size_ = 0;
    std::vector<Span> spans_;
    // Original bytes minus UTF-16 units so far: the UTF-16 offset of the next character.
    std::size_t utf16Lag_ = 0;
};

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

// The same reduction as comparable() with Reduction::ignoringCaseAndDiacritics, made straight
// from UTF-8 into UTF-8: scalars come from the table, ICU is asked only for characters made of
// several scalars (their grapheme cut) and for reductions the table cannot hold.
class TableReduction {
public:
    static const TableReduction& of(UnicodeText::Locale locale) {
        static const TableReduction root(Reduction::ignoringCaseAndDiacritics(UnicodeText::Locale::root));
        static const TableReduction german(Reduction::ignoringCaseAndDiacritics(UnicodeText::Locale::german));
        return locale == UnicodeText::Locale::german ? german : root;
    }

    // Characters are cut as forEachCharacter cuts them.
    void reduce(std::string_view text, ReducedText& out) const {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        out.start();
        for (std::size_t index = appendLatin(bytes, 0, text.size(), out); index < text.size();) {
            index = appendLatin(bytes, appendPiece(text, index, out), text.size(), out);
        }
    }

    // Whether `needle` (a reduction) may be searched for with findInLatin: it is ASCII without
    // CR and LF, so that no match can begin or end inside the two-scalar character CR LF.
    static bool suitsLatinSearch(std::string_view needle) {
        return !needle.empty() && std::all_of(needle.begin(), needle.end(), [](char byte) {
                   return static_cast<std::uint8_t>(byte) < 0x80 && byte != '\r' && byte != '\n';
               });
    }

    // The occurrences of a reduced needle that suits the Latin search, found without reducing
    // the text: there every character is one scalar below U+0300, so a match is a run of
    // characters whose table entries spell the needle, starting where one of them spells its
    // first byte. Empty when the text holds anything else (a scalar from U+0300 on, ill-formed
    // bytes), for the full reduction to decide: then false, with `found` left holding a part.
    bool findInLatin(std::string_view text, std::string_view needle, bool firstOnly,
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
                const LatinMatch match = matchAt(bytes, at, text.size(), needle);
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

private:
    explicit TableReduction(const Reduction& reduction) : reduction_(reduction), table_(reduction) {
        for (std::size_t scalar = 0; scalar < ascii_.size(); ++scalar) {
            const ReductionTable::Entry& entry = table_[static_cast<UChar32>(scalar)];
            // ASCII reduces byte for byte, as the eight-byte path assumes (Reduction::append only
            // lower-cases it).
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
            const ReductionTable::Entry& entry = table_[static_cast<UChar32>(0x80 + index)];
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

    // Where a match of the Latin search that starts at a candidate ends, and how many characters
    // (each one UTF-16 unit) it covers; no characters when there is none. Undecided when the
    // match would take in, or end before, a scalar that is not below U+0300: the block scan has
    // not yet looked at the bytes past its block.
    struct LatinMatch {
        std::size_t end = 0;
        std::size_t characters = 0;
        bool undecided = false;
    };

    LatinMatch matchAt(const std::uint8_t* bytes, std::size_t at, std::size_t length, std::string_view needle) const {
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

    // The classes of the block at `blockBegin`. A last short block is read as the last whole
    // parts of the text, the bits of the bytes already seen dropped; a text shorter than a part
    // is read with zeros after it, which belong to no class but the choices (cleared for them).
    static ByteClasses classesAt(const std::uint8_t* bytes, std::size_t blockBegin, std::size_t length,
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

    // std::popcount without the processor's instruction becomes a library call.
    static std::size_t countOnes(std::uint32_t bits) {
        bits -= (bits >> 1) & 0x55555555U;
        bits = (bits & 0x33333333U) + ((bits >> 2) & 0x33333333U);
        bits = (bits + (bits >> 4)) & 0x0F0F0F0FU;
        return (bits * 0x01010101U) >> 24;
    }

    // The bits of the bytes of the block at `blockBegin` that lie in the text.
    static ByteClasses::Bits presentBits(std::size_t blockBegin, std::size_t length) {
        const std::size_t present = length - blockBegin;
        return present >= ByteClasses::width ? ~ByteClasses::Bits{0} : (ByteClasses::Bits{1} << present) - 1;
    }

    static constexpr std::size_t asciiWord = sizeof(std::uint64_t);
    static constexpr std::uint64_t everyByte = 0x0101010101010101;
    static constexpr std::uint64_t highBits = 0x8080808080808080;

    // How many bytes from the start of the word (in memory order) are ASCII other than CR.
    static std::size_t plainAsciiPrefix(std::uint64_t word) {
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
    static std::uint64_t lowercasedAscii(std::uint64_t word) {
        const std::uint64_t aboveZ = word + everyByte * (0x7F - 'Z');
        const std::uint64_t fromA = word + everyByte * (0x80 - 'A');
        return word | ((fromA & ~aboveZ & highBits) >> 2);
    }

    // The short way for Latin text, where every scalar is a character of its own: a scalar below
    // U+0300 followed by another one (other than CR before LF) is a whole character. Appends such
    // characters from `index` (a certain character boundary) and returns where they end.
    std::size_t appendLatin(const std::uint8_t* bytes, std::size_t index, std::size_t length, ReducedText& out) const {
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

    // The character's reduced scalars, their marks in canonical order as comparable() puts them.
    static void appendOrdered(std::vector<UChar32>& reduced, ReducedText& out) {
        if (std::any_of(reduced.begin(), reduced.end(), [](UChar32 scalar) { return scalar >= 0x300; })) {
            orderMarks(reduced, 0);
        }
        for (const UChar32 scalar : reduced) {
            out.append(scalar);
        }
    }

    // Reduces the piece of text from `pieceBegin` (a certain character boundary) to the next
    // certain boundary, cut into characters as forEachCharacter cuts it; returns its end.
    std::size_t appendPiece(std::string_view text, std::size_t pieceBegin, ReducedText& out) const {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        std::size_t end = pieceBegin;
        UChar32 scalar = 0;
        U8_NEXT_OR_FFFD(bytes, end, text.size(), scalar);
        for (std::size_t next = end; next < text.size(); end = next) {
            const UChar32 before = scalar;
            U8_NEXT_OR_FFFD(bytes, next, text.size(), scalar);
            if (certainBoundary(before, scalar)) {
                break;
            }
        }
        const Utf16Text decoded = decode(text.substr(pieceBegin, end - pieceBegin));
        thread_local std::vector<UChar32> reduced;
        const auto visit = [&](std::int32_t begin, std::int32_t characterEnd) {
            reduced.clear();
            for (std::int32_t index = begin; index < characterEnd;) {
                const UChar32 part = decoded.units.char32At(index);
                appendReduced(part, reduced);
                index += U16_LENGTH(part);
            }
            const std::size_t reducedBegin = out.bytes().size();
            appendOrdered(reduced, out);
            out.addSpan(reducedBegin, pieceBegin + decoded.byteOffsets[static_cast<std::size_t>(begin)],
                        pieceBegin + decoded.byteOffsets[static_cast<std::size_t>(characterEnd)],
                        static_cast<std::size_t>(characterEnd - begin));
            return true;
        };
        visitCharactersOfPiece(decoded.units, 0, decoded.units.length(), visit);
        return end;
    }

    void appendReduced(UChar32 scalar, std::vector<UChar32>& out) const {
        const ReductionTable::Entry& entry = table_[scalar];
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

    const Reduction& reduction_;
    ReductionTable table_;
    std::array<char, 0x80> ascii_{};
    // The entries of U+0080..U+02FF, and which ASCII bytes begin one of them.
    std::array<ReductionTable::Entry, 0x300 - 0x80> latin_{};
    std::array<bool, 0x80> latinStarts_{};
};

// Occurrences of the reduced needle in the reduced text that cover whole characters of it,
// without overlaps, as ranges of the original text. A byte match of well-formed UTF-8 always
// starts and ends at scalar boundaries, so it is exactly a match of scalars.
void findReduced(const ReducedText& reduced, std::string_view needle, bool firstOnly,
                 std::vector<UnicodeText::Range>& found) {
    const std::string_view haystack = reduced.bytes();
    for (std::size_t at = haystack.find(needle); at != std::string_view::npos;) {
        const std::size_t end = at + needle.size();
        if (!reduced.isBoundary(at) || !reduced.isBoundary(end)) {
            at = haystack.find(needle, at + 1);
            continue;
        }
        const auto [begin, utf16Begin] = reduced.characterBegin(at);
        const auto [stop, utf16Stop] = reduced.characterEnd(end - 1);
        found.push_back({begin, stop, utf16Begin, utf16Stop});
        if (firstOnly) {
            break;
        }
        at = haystack.find(needle, end);
    }
}

// Puts the occurrences of the reduced needle into `found` (empty before).
void findReducedTerm(std::string_view text, std::string_view needle, UnicodeText::Locale locale, bool suitsLatinSearch,
                     bool firstOnly, std::vector<UnicodeText::Range>& found) {
    if (needle.empty()) {
        return;
    }
    const TableReduction& reduction = TableReduction::of(locale);
    if (suitsLatinSearch && reduction.findInLatin(text, needle, firstOnly, found)) {
        return;
    }
    found.clear();
    thread_local ReducedText reducedText;
    reduction.reduce(text, reducedText);
    findReduced(reducedText, needle, firstOnly, found);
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
    ReducedText reduced;
    TableReduction::of(locale).reduce(text, reduced);
    return std::string(reduced.bytes());
}

bool UnicodeText::equalIgnoringCaseAndDiacritics(std::string_view a, std::string_view b, Locale locale) {
    return foldedIgnoringCaseAndDiacritics(a, locale) == foldedIgnoringCaseAndDiacritics(b, locale);
}

UnicodeText::CaselessTerm::CaselessTerm(std::string_view term, Locale locale)
    : reduced_(foldedIgnoringCaseAndDiacritics(term, locale)),
      locale_(locale),
      suitsLatinSearch_(TableReduction::suitsLatinSearch(reduced_)) {}

std::vector<UnicodeText::Range> UnicodeText::CaselessTerm::findIn(std::string_view text) const {
    std::vector<Range> found;
    findReducedTerm(text, reduced_, locale_, suitsLatinSearch_, false, found);
    return found;
}

bool UnicodeText::CaselessTerm::isIn(std::string_view text) const {
    // The filter asks this of every text on every keystroke: the list of the first occurrence
    // is kept, so that asking allocates nothing.
    thread_local std::vector<Range> first;
    first.clear();
    findReducedTerm(text, reduced_, locale_, suitsLatinSearch_, true, first);
    return !first.empty();
}

std::vector<UnicodeText::Range> UnicodeText::findIgnoringCaseAndDiacritics(std::string_view text,
                                                                           std::string_view term, Locale locale) {
    return CaselessTerm(term, locale).findIn(text);
}

bool UnicodeText::containsIgnoringCaseAndDiacritics(std::string_view text, std::string_view term, Locale locale) {
    return CaselessTerm(term, locale).isIn(text);
}

std::vector<UnicodeText::Range> UnicodeText::findIgnoringCaseAndDiacriticsThroughIcu(std::string_view text,
                                                                                     std::string_view term,
                                                                                     Locale locale) {
    const Reduction& reduction = Reduction::ignoringCaseAndDiacritics(locale);
    return find(comparable(text, reduction), comparable(term, reduction).scalars, false);
}

}  // namespace varnelo
