/*
 * Turns a model's raw summary into an evidence summary checked against the transcript. Every point
 * in each of the four lists has its cited names resolved to segment ids, which are sorted into
 * transcript order; a quote is built from those segments, and an owner or due date is kept only
 * when it appears in the cited text. Any unknown name throws an invalid-data error and stops the
 * whole conversion, and the finished summary is validated against the segments before it is
 * returned.
 */
#include "Brevalor/EvidenceConversion.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace varnelo::EvidenceConversion {
namespace {

// Duplicate names are kept as separate entries, and the stable sort leaves entries at equal
// positions in citation order.
std::vector<Uuid> citedSegments(const RawBullet& point, const SourceIDs& sources) {
    std::vector<Uuid> segmentIDs;
    for (const std::string& name : point.ids) {
        const std::optional<Uuid> segmentID = sources.segmentID(name);
        if (!segmentID) throw MeetingError::invalidData("Zusammenfassung nennt eine unbekannte Quellen-ID.");
        segmentIDs.push_back(*segmentID);
    }
    // The evidence check reads the cited text in citation order while the quote is built in
    // transcript order: citing in transcript order makes both the same text.
    std::stable_sort(segmentIDs.begin(), segmentIDs.end(), [&](const Uuid& left, const Uuid& right) {
        return sources.position(left) < sources.position(right);
    });
    return segmentIDs;
}

// The cited segments' texts in transcript order, joined by spaces, in lower case.
std::string citedText(const std::vector<Uuid>& segmentIDs, const std::vector<TranscriptSegment>& segments) {
    // Walking the segments rather than the ids puts the text in transcript order and adds a
    // segment once even if it is cited twice: citing s3 then s1 gives s1's text, a space, then
    // s3's text.
    std::string text;
    for (const TranscriptSegment& segment : segments) {
        if (std::find(segmentIDs.begin(), segmentIDs.end(), segment.id) == segmentIDs.end()) continue;
        if (!text.empty()) text += ' ';
        text += segment.text;
    }
    return UnicodeText::lowercased(text);
}

std::optional<std::string> namedIn(const std::string& loweredCitedText, const std::optional<std::string>& name) {
    // An absent or blank name yields nothing; otherwise the match is a case-insensitive substring
    // test, so "Budget" is kept when the cited text contains "budget", and the name is returned in
    // its original case.
    if (!name || UnicodeText::isBlank(*name)) return std::nullopt;
    if (loweredCitedText.find(UnicodeText::lowercased(*name)) == std::string::npos) return std::nullopt;
    return name;
}

std::vector<EvidenceBullet> convertedList(const std::vector<RawBullet>& points,
                                          const std::vector<TranscriptSegment>& segments, const SourceIDs& sources) {
    // Converted points keep the order of the raw points.
    std::vector<EvidenceBullet> converted;
    for (const RawBullet& point : points) {
        std::vector<Uuid> segmentIDs = citedSegments(point, sources);
        const std::string cited = citedText(segmentIDs, segments);
        std::string quote = EvidenceSummary::sourceQuote(segmentIDs, segments);
        converted.push_back({point.text, std::move(segmentIDs), std::move(quote), namedIn(cited, point.owner),
                             namedIn(cited, point.dueDate)});
    }
    return converted;
}

}  // namespace

EvidenceSummary converted(const RawSummary& answer, const std::vector<TranscriptSegment>& segments,
                          const SourceIDs& sources) {
    EvidenceSummary summary{convertedList(answer.overview, segments, sources),
                            convertedList(answer.decisions, segments, sources),
                            convertedList(answer.tasks, segments, sources),
                            convertedList(answer.openQuestions, segments, sources)};
    // Validation runs only after all four lists are converted, against the same segments the
    // quotes were built from.
    summary.validate(segments);
    return summary;
}

}  // namespace varnelo::EvidenceConversion
