#include "MeetingCore/LiveTextSearch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnelo {
namespace {

using Range = UnicodeText::Range;

// The text of each range, by its byte offsets.
std::vector<std::string> pieces(const std::string& text, const std::vector<Range>& ranges) {
    std::vector<std::string> result;
    for (const Range& range : ranges) result.push_back(text.substr(range.begin, range.end - range.begin));
    return result;
}

}  // namespace

TEST(LiveTextSearch, TermsAreTheDistinctWordsOfTheQuerySorted) {
    const struct {
        std::string query;
        std::vector<std::string> terms;
    } cases[] = {
        {" \t\n ", {}},
        {"", {}},
        {"zeit  Budget\tzeit\nAngebot", {"Angebot", "Budget", "zeit"}},
        {"Zeit zeit", {"Zeit", "zeit"}},
        // The same word composed and decomposed is one term, in the spelling typed first.
        {"Mu\xCC\x88ller M\xC3\xBCller", {"Mu\xCC\x88ller"}},
        // Composed forms order by code point: "Ö" (U+00D6) after "z".
        {"\xC3\x96l zebra O\xCC\x88se", {"zebra", "\xC3\x96l", "O\xCC\x88se"}},
        {"Anna\xE2\x80\x83" "Ben", {"Anna", "Ben"}},
    };
    for (const auto& testCase : cases) {
        const LiveTextSearch search(testCase.query);
        EXPECT_EQ(search.terms(), testCase.terms) << testCase.query;
        EXPECT_EQ(search.isEmpty(), testCase.terms.empty());
    }
}

TEST(LiveTextSearch, MatchesTextsHoldingEveryTermIgnoringCaseAndDiacritics) {
    const struct {
        std::string query;
        std::string text;
        bool expected;
    } cases[] = {
        {"", "alles passt", true},
        {"   ", "", true},
        {"angebot", "Das ANGEBOT steht.", true},
        {"muller", "Frau Müller kommt.", true},
        {"Müller", "Herr Muller kommt.", true},
        {"strasse", "Hauptstraße 5", true},
        {"budget angebot", "Angebot ohne Zahlen", false},
        {"budget angebot", "Budget und Angebot", true},
        {"angebot budget", "Budget und Angebot", true},
        {"bot", "Angebot", true},
        {"ｂｕｄｇｅｔ", "Budget", false},
        {"termin", "", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(LiveTextSearch(testCase.query).matches(testCase.text), testCase.expected)
            << testCase.query << " in " << testCase.text;
    }
}

TEST(LiveTextSearch, RangesOfMullerCoverEveryGermanSpellingInBytesAndUtf16) {
    const std::string text = "Müller sagt: MÜLLER und Mu\xCC\x88ller — muller";

    const std::vector<Range> ranges = LiveTextSearch("muller").ranges(text);

    EXPECT_EQ(pieces(text, ranges),
              (std::vector<std::string>{"Müller", "MÜLLER", "Mu\xCC\x88ller", "muller"}));
    const std::vector<Range> expected{
        {0, 7, 0, 6},      // "Müller": ü is two bytes, one UTF-16 unit
        {14, 21, 13, 19},  // "MÜLLER"
        {26, 34, 24, 31},  // u and a combining diaeresis: three bytes, two units
        {39, 45, 34, 40},  // after the dash of three bytes and one unit
    };
    EXPECT_EQ(ranges, expected);
}

TEST(LiveTextSearch, RangesListEachTermsOccurrencesInTurnAndMayOverlap) {
    const std::string text = "Angebot, Gebot, angeboten";

    const std::vector<Range> ranges = LiveTextSearch("gebot angebot").ranges(text);

    // "angebot" sorts first; "gebot" follows with its own occurrences, inside the former ones.
    EXPECT_EQ(pieces(text, ranges), (std::vector<std::string>{"Angebot", "angebot", "gebot", "Gebot", "gebot"}));
    EXPECT_EQ(ranges[0].begin, 0u);
    EXPECT_EQ(ranges[2].begin, 2u);
    EXPECT_TRUE(LiveTextSearch("gebot").ranges("").empty());
    EXPECT_TRUE(LiveTextSearch(" ").ranges(text).empty());
    EXPECT_EQ(LiveTextSearch("aa").ranges("aaaaa").size(), 2u) << "occurrences of one term never overlap";
}

}  // namespace varnelo
