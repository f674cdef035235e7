/*
 * Maps speaker colours to German labels and assigns colours to transcript speakers. Assignment
 * first builds a palette of every preset except the personal colour and slate. It then walks the
 * blocks once, fixing each speaker key's colour the first time that key appears.
 */
#include "MeetingCore/SpeakerColorPreset.hpp"

namespace varnelo {

std::string_view displayName(SpeakerColorPreset preset) {
    switch (preset) {
        case SpeakerColorPreset::ocean: return "Ozean";
        case SpeakerColorPreset::sage: return "Salbei";
        case SpeakerColorPreset::violet: return "Flieder";
        case SpeakerColorPreset::amber: return "Honig";
        case SpeakerColorPreset::rose: return "Rosé";
        case SpeakerColorPreset::teal: return "Petrol";
        case SpeakerColorPreset::indigo: return "Indigo";
        case SpeakerColorPreset::clay: return "Terrakotta";
        case SpeakerColorPreset::olive: return "Olive";
        case SpeakerColorPreset::slate: return "Schiefer";
    }
    // Reached only for a value outside the enum, since every case returns; it yields an empty
    // name.
    return {};
}

std::unordered_map<TranscriptSpeakerKey, SpeakerColorPreset> speakerColorAssignments(
    const std::vector<TranscriptBlock>& blocks, SpeakerColorPreset personal) {
    std::vector<SpeakerColorPreset> palette;
    for (const SpeakerColorPreset preset : allCases<SpeakerColorPreset>()) {
        if (preset != personal && preset != SpeakerColorPreset::slate) palette.push_back(preset);
    }
    std::unordered_map<TranscriptSpeakerKey, SpeakerColorPreset> colors;
    std::size_t diarized = 0;
    for (const TranscriptBlock& block : blocks) {
        // Later blocks of a known speaker keep their first colour, so the map holds one entry per
        // distinct key.
        if (colors.contains(block.speaker)) continue;
        // Example with personal ocean: the palette holds the eight colours sage to olive, so the
        // ninth diarized speaker (counter 8, 8 % 8 = 0) wraps round to sage again.
        const SpeakerColorPreset color =
            block.speaker.speakerID                           ? palette[diarized++ % palette.size()]
            : block.speaker.source == AudioSource::microphone ? personal
                                                              : SpeakerColorPreset::slate;
        colors.emplace(block.speaker, color);
    }
    return colors;
}

}  // namespace varnelo
