#pragma once

#include "MeetingCore/EvidenceBullet.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/TranscriptSegment.hpp"
#include "MeetingCore/Uuid.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace varnelo {

// A meeting's summary in four lists of points, each point backed by wording of the transcript.
// Taken as one sequence (counting, checking, showing) the points run overview, decisions,
// tasks, open questions, each list in its own order.
struct EvidenceSummary {
    static constexpr std::size_t maximumPoints = 100;
    static constexpr std::size_t maximumTextCharacters = 2000;
    static constexpr std::size_t maximumQuoteCharacters = 360;
    static constexpr std::size_t maximumQuoteSources = 3;

    std::vector<EvidenceBullet> overview;
    std::vector<EvidenceBullet> decisions;
    std::vector<EvidenceBullet> tasks;
    std::vector<EvidenceBullet> openQuestions;

    bool operator==(const EvidenceSummary&) const = default;

    // The four lists in the order of the sequence above.
    std::array<const std::vector<EvidenceBullet>*, 4> lists() const {
        return {&overview, &decisions, &tasks, &openQuestions};
    }

    // The quote of a point citing `ids`: the texts of the cited segments in transcript order
    // (the order of `segments`, whatever the order of `ids`), joined with one space, cut to
    // the first 360 characters, then trimmed. 1 to 3 distinct known ids. Throws MeetingError
    // invalidData "Zusammenfassung enthält fehlende oder unbekannte Quellen." for a bad id
    // list and "Die Quellenstelle enthält keinen Text." for a blank quote.
    static std::string sourceQuote(const std::vector<Uuid>& ids, const std::vector<TranscriptSegment>& segments);

    // Checks every point against `segments` (ids unique; the first of a repeated id counts):
    // at most 100 points, each with a text of 1 to 2000 characters, distinct known sources, and
    // a quote, an owner and a due date that occur in the cited text, compared with white space
    // collapsed and in lower case. Throws MeetingError invalidData naming the first fault.
    void validate(const std::vector<TranscriptSegment>& segments) const;

    Json toJson() const;
    static EvidenceSummary fromJson(const Json& json);
};

}  // namespace varnelo
