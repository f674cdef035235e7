/*
 * Resolves the segment ids cited by a summary point to transcript segments, and turns them into
 * captioned passages for the evidence sheet.
 */
#include "VarneloApp/viewmodel/results/EvidenceSources.hpp"

#include <set>

namespace varnelo {

std::vector<const TranscriptSegment*> EvidenceSources::segments(const TranscriptDocument* document,
                                                                 const std::vector<Uuid>& ids) {
    std::vector<const TranscriptSegment*> cited;
    if (document == nullptr) return cited;
    // A set both removes duplicate ids and gives fast lookup, and walking the transcript yields
    // transcript order.
    const std::set<Uuid> wanted(ids.begin(), ids.end());
    for (const TranscriptSegment& segment : document->segments) {
        if (wanted.contains(segment.id)) cited.push_back(&segment);
    }
    return cited;
}

std::vector<EvidenceSources::Passage> EvidenceSources::passages(const TranscriptDocument* document,
                                                                 const std::vector<Uuid>& ids,
                                                                 const Timestamp& timestamp) {
    std::vector<Passage> listed;
    for (const TranscriptSegment* segment : segments(document, ids)) {
        // `document` is non-null here, since `segments` returns nothing without it. The caption
        // joins the caller's formatted start time and the speaker label.
        listed.push_back({timestamp(segment->startSeconds) + " · " + document->speakerLabel(*segment), segment->text});
    }
    return listed;
}

}  // namespace varnelo
