/*
 * Turns a typed query into distinct terms and builds one caseless matcher per term. Texts are then
 * tested against all of the matchers, and the occurrences they find are collected for
 * highlighting. The constructor fills `terms_` and `caselessTerms_` in the same order, so position
 * i of each belongs to the same word. `matches` and `ranges` read only the matchers.
 */
#include "MeetingCore/LiveTextSearch.hpp"

#include <algorithm>

namespace varnelo {
namespace {

constexpr UnicodeText::Locale searchLocale = UnicodeText::Locale::german;

}  // namespace

LiveTextSearch::LiveTextSearch(std::string_view query) {
    struct Word {
        std::string spelling;
        std::string composed;
    };
    std::vector<Word> words;
    for (std::string& spelling : UnicodeText::splitAtWhiteSpace(query)) {
        std::string composed = UnicodeText::nfc(spelling);
        // Duplicates are found by comparing NFC forms, so a decomposed and a precomposed "ü" count
        // as one word and the spelling typed first is kept.
        const bool seen = std::any_of(words.begin(), words.end(), [&](const Word& word) { return word.composed == composed; });
        if (!seen) words.push_back({std::move(spelling), std::move(composed)});
    }
    // UTF-8 bytes order like the code points they encode.
    std::stable_sort(words.begin(), words.end(), [](const Word& a, const Word& b) { return a.composed < b.composed; });
    for (Word& word : words) {
        // The matcher is built from the spelling as typed, not from its composed form.
        caselessTerms_.emplace_back(word.spelling, searchLocale);
        terms_.push_back(std::move(word.spelling));
    }
}

bool LiveTextSearch::matches(std::string_view text) const {
    return std::all_of(caselessTerms_.begin(), caselessTerms_.end(),
                       [&](const UnicodeText::CaselessTerm& term) { return term.isIn(text); });
}

std::vector<UnicodeText::Range> LiveTextSearch::ranges(std::string_view text) const {
    std::vector<UnicodeText::Range> found;
    // An empty text yields no ranges without any term being asked.
    if (text.empty()) return found;
    for (const UnicodeText::CaselessTerm& term : caselessTerms_) {
        // The first term's occurrences are taken over whole; later terms append theirs behind
        // them.
        if (found.empty()) {
            found = term.findIn(text);
        } else {
            const std::vector<UnicodeText::Range> occurrences = term.findIn(text);
            found.insert(found.end(), occurrences.begin(), occurrences.end());
        }
    }
    return found;
}

}  // namespace varnelo
