#pragma once

#include "Brevalor/RawSummary.hpp"
#include "Brevalor/SourceIDs.hpp"
#include "MeetingCore/EvidenceSummary.hpp"
#include "MeetingCore/TranscriptSegment.hpp"

#include <vector>

// Turning a model's summary answer into a summary the user may see: the source ids it cites
// become transcript segments, every quote is taken from the transcript itself, and the result
// must pass the summary's evidence checks. A model answer is never trusted.
namespace varnelo::EvidenceConversion {

// The four lists in order, each point in order:
//  - every cited id must be exactly one of `sources` ("Zusammenfassung nennt eine unbekannte
//    Quellen-ID."); the segments are put in transcript order, so a point that cites its
//    sources out of order is checked against the same text its quote is made from;
//  - the quote comes from EvidenceSummary::sourceQuote (its failures pass through);
//  - the owner and the due date stay only when not blank and, ignoring case, part of the cited
//    segments' text; otherwise they are dropped without failing;
//  - the text stays as written.
// The converted summary is then checked with EvidenceSummary::validate. All failures are
// MeetingError invalidData.
EvidenceSummary converted(const RawSummary& answer, const std::vector<TranscriptSegment>& segments,
                          const SourceIDs& sources);

}  // namespace varnelo::EvidenceConversion
