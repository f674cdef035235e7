#pragma once

#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/TranscriptBlock.hpp"
#include "MeetingCore/TranscriptSpeakerKey.hpp"

#include <array>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace varnelo {

// The colours that mark speakers in the transcript, kept by their stored names (the preference
// "personalSpeakerColor" holds the colour of the user's own voice). The theme gives each its
// screen colour. `slate` is the neutral colour of meeting sound without a known speaker and is
// never handed to a diarized speaker.
enum class SpeakerColorPreset { ocean, sage, violet, amber, rose, teal, indigo, clay, olive, slate };

template <>
struct StoredNames<SpeakerColorPreset> {
    static constexpr std::array entries{
        std::pair{SpeakerColorPreset::ocean, std::string_view("ocean")},
        std::pair{SpeakerColorPreset::sage, std::string_view("sage")},
        std::pair{SpeakerColorPreset::violet, std::string_view("violet")},
        std::pair{SpeakerColorPreset::amber, std::string_view("amber")},
        std::pair{SpeakerColorPreset::rose, std::string_view("rose")},
        std::pair{SpeakerColorPreset::teal, std::string_view("teal")},
        std::pair{SpeakerColorPreset::indigo, std::string_view("indigo")},
        std::pair{SpeakerColorPreset::clay, std::string_view("clay")},
        std::pair{SpeakerColorPreset::olive, std::string_view("olive")},
        std::pair{SpeakerColorPreset::slate, std::string_view("slate")},
    };
};

// The German name the settings show ("Ozean", "Salbei", …).
std::string_view displayName(SpeakerColorPreset preset);

// One colour for every speaker of the blocks: the user's own undiarized voice (microphone
// without a speaker) gets `personal`, undiarized meeting sound `slate`, and diarized speakers,
// in the order they first head a block, take the other colours in turn (starting over after
// the last). The blocks' colour slots play no part.
std::unordered_map<TranscriptSpeakerKey, SpeakerColorPreset> speakerColorAssignments(
    const std::vector<TranscriptBlock>& blocks, SpeakerColorPreset personal);

}  // namespace varnelo
