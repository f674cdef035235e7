#pragma once

#include "MeetingCore/LiveTextSearch.hpp"
#include "MeetingCore/SpeakerColorPreset.hpp"
#include "MeetingCore/TranscriptBlock.hpp"
#include "MeetingCore/TranscriptDocument.hpp"
#include "MeetingCore/TranscriptSpeakerKey.hpp"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace varnelo {

// A loaded transcript as the transcript pane lays it out: its speaker blocks (corrected
// wording), each block's speaker name, and the first block of every speaker for the legend.
// Made once per loaded document, off the main thread for long meetings; what depends on the
// user's choices (colours, the search) is asked of it with those choices.
class TranscriptPresentation {
public:
    using Colours = std::unordered_map<TranscriptSpeakerKey, SpeakerColorPreset>;

    explicit TranscriptPresentation(const TranscriptDocument& document);

    const std::vector<TranscriptBlock>& blocks() const noexcept { return blocks_; }
    // The name shown for the block's speaker: the label of its first segment.
    const std::string& speakerName(std::size_t block) const { return names_[block]; }
    // The first block of every distinct speaker, in order of first appearance (the legend).
    const std::vector<std::size_t>& speakers() const noexcept { return speakers_; }
    // Some segment has a speaker ID, so there are speakers to name.
    bool hasSpeakerIDs() const noexcept { return hasSpeakerIDs_; }

    // Every speaker's colour, over all blocks (a speaker keeps its colour while searching).
    Colours colours(SpeakerColorPreset personal) const;
    // A speaker's colour in `colours`; `slate` for a speaker it does not know.
    static SpeakerColorPreset colour(const Colours& colours, const TranscriptSpeakerKey& speaker);

    // The blocks whose speaker name, a blank and text hold every word of the search, in order;
    // every block for a search without words.
    std::vector<std::size_t> matching(const LiveTextSearch& search) const;

private:
    std::vector<TranscriptBlock> blocks_;
    std::vector<std::string> names_;
    // Name, blank, text: what the search looks through.
    std::vector<std::string> searchable_;
    std::vector<std::size_t> speakers_;
    bool hasSpeakerIDs_ = false;
};

}  // namespace varnelo
