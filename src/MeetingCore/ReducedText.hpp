#pragma once

#include "MeetingCore/ReductionTable.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include <unicode/utf8.h>

#include <cstddef>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace varnelo {

// A text reduced for comparison, as UTF-8, with the way back to the original text. Most
// characters are one ASCII byte that reduces to one byte and counts one UTF-16 unit; every other
// character is noted as a span: where its reduction lies and where it lies in the original, in
// bytes and in UTF-16 units. Between spans, reduced and original positions move in step. The
// buffers only grow, so a reduction kept for the next text allocates nothing.
class ReducedText {
public:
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

    // Occurrences of the reduced needle in the reduced text that cover whole characters of it,
    // without overlaps, as ranges of the original text. A byte match of well-formed UTF-8 always
    // starts and ends at scalar boundaries, so it is exactly a match of scalars.
    void find(std::string_view needle, bool firstOnly, std::vector<UnicodeText::Range>& found) const;

private:
    struct Span {
        std::size_t reducedBegin;
        std::size_t reducedEnd;
        std::size_t begin;
        std::size_t end;
        std::size_t utf16Begin;
        std::size_t utf16End;
    };

    // The lookups of find, defined beside it in ReducedText.cpp and inlined there.
    //
    // Whether a character of the original text begins (or the text ends) at reduced byte `at`:
    // `at` falls inside no span.
    inline bool isBoundary(std::size_t at) const;
    // Where the character holding reduced byte `at` begins in the original, and where the
    // character holding byte `last` ends: byte offsets and UTF-16 offsets.
    inline std::pair<std::size_t, std::size_t> characterBegin(std::size_t at) const;
    inline std::pair<std::size_t, std::size_t> characterEnd(std::size_t last) const;

    inline std::vector<Span>::const_iterator spanEndingAfter(std::size_t at) const;
    // The original position of the ASCII character at reduced byte `at`, moving in step from the
    // span before `next` (or from the start).
    inline std::pair<std::size_t, std::size_t> asciiPosition(std::vector<Span>::const_iterator next,
                                                             std::size_t at) const;

    std::vector<char> bytes_;
    std::size_t size_ = 0;
    std::vector<Span> spans_;
    // Original bytes minus UTF-16 units so far: the UTF-16 offset of the next character.
    std::size_t utf16Lag_ = 0;
};

}  // namespace varnelo
