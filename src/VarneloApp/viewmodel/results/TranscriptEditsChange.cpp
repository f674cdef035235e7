/*
 * Derives new `TranscriptEdits` from the loaded ones. Each function takes the edits by value and
 * returns the changed copy. Names and corrections are cut to a maximum character count, and
 * speaker names are tied to the diarization generation they were given for.
 */
#include "VarneloApp/viewmodel/results/TranscriptEditsChange.hpp"

#include "MeetingCore/UnicodeText.hpp"

namespace varnelo::TranscriptEditsChange {

std::optional<Uuid> generationOf(const TranscriptDocument& document) {
    if (!document.diarization) return std::nullopt;
    return document.diarization->generation;
}

bool namesApply(const TranscriptDocument& document) {
    // Both sides absent counts as a match, so a meeting without diarization keeps names stored
    // without a generation.
    return document.edits.speakerGeneration == generationOf(document);
}

std::string storedName(const std::string& name) {
    return UnicodeText::firstCharacters(UnicodeText::trimmed(name), maximumNameCharacters);
}

TranscriptEdits withSpeakerNames(TranscriptEdits edits, const std::map<std::string, std::string>& names,
                                 const std::optional<Uuid>& generation) {
    edits.speakerGeneration = generation;
    // Replaces every stored name, so a speaker left blank in the form loses the name.
    edits.speakerNames.clear();
    for (const auto& [speaker, name] : names) {
        std::string stored = storedName(name);
        if (!stored.empty()) edits.speakerNames.emplace(speaker, std::move(stored));
    }
    return edits;
}

TranscriptEdits withBlockCorrections(TranscriptEdits edits, const TranscriptBlock& block,
                                     const std::map<Uuid, std::string>& texts, const std::optional<std::string>& name,
                                     const std::optional<Uuid>& generation) {
    for (const TranscriptSegment& segment : block.segments) {
        const auto text = texts.find(segment.id);
        if (text == texts.end()) continue;
        // Keyed by the segment ID's text. A segment with no entry in `texts` keeps its earlier
        // correction.
        edits.correctedText[segment.id.text()] = UnicodeText::firstCharacters(text->second, maximumCorrectionCharacters);
    }
    const std::optional<std::string>& speaker = block.firstSegment().speakerID;
    if (!name || !speaker) return edits;
    // Names given for another speaker assignment name other voices.
    if (edits.speakerGeneration != generation) edits.speakerNames.clear();
    edits.speakerGeneration = generation;
    std::string stored = storedName(*name);
    // A blank name removes the speaker's stored name instead of storing an empty one.
    if (stored.empty()) {
        edits.speakerNames.erase(*speaker);
    } else {
        edits.speakerNames[*speaker] = std::move(stored);
    }
    return edits;
}

}  // namespace varnelo::TranscriptEditsChange
