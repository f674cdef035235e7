#pragma once

#include "MeetingCore/UnicodeText.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// The search-as-you-type filter of the meeting view: the words typed, each of which must occur
// in a text for it to match. Case and diacritics are ignored under German rules ("muller"
// finds "Müller" and "MÜLLER"), a word also matches inside a longer word, and nothing else is
// folded (full-width forms stay distinct).
class LiveTextSearch {
public:
    // The query split at white space (line breaks included), each word once (canonically
    // equivalent spellings are one word), sorted by their code points in composed form. The
    // words keep the spelling typed.
    explicit LiveTextSearch(std::string_view query);

    const std::vector<std::string>& terms() const noexcept { return terms_; }
    bool isEmpty() const noexcept { return terms_.empty(); }

    // Whether every term occurs in `text`; true when there are no terms.
    bool matches(std::string_view text) const;

    // Where the terms occur in `text`, for highlighting: the occurrences of the first term in
    // text order (without overlapping each other), then those of the second, and so on; the
    // ranges of different terms may overlap and are neither merged nor sorted across terms.
    std::vector<UnicodeText::Range> ranges(std::string_view text) const;

private:
    std::vector<std::string> terms_;
    std::vector<UnicodeText::CaselessTerm> caselessTerms_;
};

}  // namespace varnelo
