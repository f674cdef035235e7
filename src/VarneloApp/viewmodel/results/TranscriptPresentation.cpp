/*
 * Lays a document out once for the transcript pane. It keeps the speaker blocks from
 * `TranscriptLayout`, plus two vectors built in the same loop and indexed like `blocks_`: each
 * block's speaker label and its "label, blank, text" search string. `speakers_` holds the index of
 * each speaker's first block. `colours` and `matching` read this stored state with the user's
 * current choices and never rebuild it.
 */
#include "VarneloApp/viewmodel/results/TranscriptPresentation.hpp"

#include "MeetingCore/TranscriptLayout.hpp"

#include <algorithm>
#include <unordered_set>

namespace varnelo {

TranscriptPresentation::TranscriptPresentation(const TranscriptDocument& document)
    : blocks_(TranscriptLayout::blocks(document, false)) {
    // `names_` and `searchable_` get exactly one entry per block, so any block index is valid in
    // all three vectors.
    names_.reserve(blocks_.size());
    searchable_.reserve(blocks_.size());
    std::unordered_set<TranscriptSpeakerKey> seen;
    for (std::size_t index = 0; index < blocks_.size(); ++index) {
        const TranscriptBlock& block = blocks_[index];
        names_.push_back(document.speakerLabel(block.firstSegment()));
        searchable_.push_back(names_.back() + " " + block.text);
        // `insert` reports `true` only the first time a key appears. With one speaker's blocks at
        // 0, 2 and 5, only 0 is recorded, and the legend follows order of first appearance.
        if (seen.insert(block.speaker).second) speakers_.push_back(index);
    }
    // This looks at the raw segments, not the blocks: one segment with an ID is enough.
    hasSpeakerIDs_ = std::any_of(document.segments.begin(), document.segments.end(),
                                 [](const TranscriptSegment& segment) { return segment.speakerID.has_value(); });
}

TranscriptPresentation::Colours TranscriptPresentation::colours(SpeakerColorPreset personal) const {
    return speakerColorAssignments(blocks_, personal);
}

SpeakerColorPreset TranscriptPresentation::colour(const Colours& colours, const TranscriptSpeakerKey& speaker) {
    const auto found = colours.find(speaker);
    // A speaker missing from the map, for example one absent when the colours were made, gets
    // `slate`.
    return found == colours.end() ? SpeakerColorPreset::slate : found->second;
}

std::vector<std::size_t> TranscriptPresentation::matching(const LiveTextSearch& search) const {
    std::vector<std::size_t> result;
    result.reserve(blocks_.size());
    for (std::size_t index = 0; index < blocks_.size(); ++index) {
        // An empty search keeps every index. The result is always in block order.
        if (search.isEmpty() || search.matches(searchable_[index])) result.push_back(index);
    }
    return result;
}

}  // namespace varnelo
