/*
 * Finds reduced needles in a reduced text and maps each match back to original byte and UTF-16
 * offsets. find scans the bytes, keeps only matches whose two ends fall outside any span, and
 * converts those ends through the sorted span list: inside a span the span's original bounds are
 * used, elsewhere the position is counted in step from the preceding span.
 */
#include "MeetingCore/ReducedText.hpp"

#include <algorithm>
#include <iterator>

namespace varnelo {

void ReducedText::find(std::string_view needle, bool firstOnly, std::vector<UnicodeText::Range>& found) const {
    const std::string_view haystack = bytes();
    for (std::size_t at = haystack.find(needle); at != std::string_view::npos;) {
        const std::size_t end = at + needle.size();
        // A match that starts or ends inside one character's multi-byte reduction covers only part
        // of it, so the search resumes one byte further.
        if (!isBoundary(at) || !isBoundary(end)) {
            at = haystack.find(needle, at + 1);
            continue;
        }
        const auto [begin, utf16Begin] = characterBegin(at);
        const auto [stop, utf16Stop] = characterEnd(end - 1);
        found.push_back({begin, stop, utf16Begin, utf16Stop});
        if (firstOnly) {
            break;
        }
        at = haystack.find(needle, end);
    }
}

bool ReducedText::isBoundary(std::size_t at) const {
    const auto span = spanEndingAfter(at);
    // spans_ is sorted by reducedEnd, so the first span ending after `at` is the only one that
    // could hold it; `at` equal to its reducedBegin is where it starts.
    return span == spans_.end() || span->reducedBegin >= at;
}

std::pair<std::size_t, std::size_t> ReducedText::characterBegin(std::size_t at) const {
    const auto span = spanEndingAfter(at);
    if (span != spans_.end() && span->reducedBegin <= at) {
        return {span->begin, span->utf16Begin};
    }
    return asciiPosition(span, at);
}

std::pair<std::size_t, std::size_t> ReducedText::characterEnd(std::size_t last) const {
    const auto span = spanEndingAfter(last);
    if (span != spans_.end() && span->reducedBegin <= last) {
        return {span->end, span->utf16End};
    }
    const auto [begin, utf16Begin] = asciiPosition(span, last);
    // An ASCII character is one byte and one UTF-16 unit, so its end lies one past its start.
    return {begin + 1, utf16Begin + 1};
}

std::vector<ReducedText::Span>::const_iterator ReducedText::spanEndingAfter(std::size_t at) const {
    return std::upper_bound(spans_.begin(), spans_.end(), at,
                            [](std::size_t position, const Span& span) { return position < span.reducedEnd; });
}

std::pair<std::size_t, std::size_t> ReducedText::asciiPosition(std::vector<Span>::const_iterator next,
                                                               std::size_t at) const {
    if (next == spans_.begin()) {
        return {at, at};
    }
    const Span& before = *std::prev(next);
    // Example: a span reduced to [3,5) from original bytes [3,6) and UTF-16 [3,4); reduced byte 7
    // maps to byte 6 + 2 = 8 and unit 4 + 2 = 6.
    return {before.end + (at - before.reducedEnd), before.utf16End + (at - before.reducedEnd)};
}

}  // namespace varnelo
