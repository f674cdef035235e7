/*
 * Collects the speaker names typed in the names sheet, seeded from the stored names only when they
 * belong to the document's current speaker assignment. The speaker list and the microphone note
 * are static and read from whatever document is passed at each call.
 */
#include "VarneloApp/viewmodel/results/SpeakerNamesForm.hpp"

#include "VarneloApp/viewmodel/results/TranscriptEditsChange.hpp"

#include <algorithm>

namespace varnelo {

SpeakerNamesForm::SpeakerNamesForm(const TranscriptDocument& document)
    : generation_(TranscriptEditsChange::generationOf(document)) {
    if (TranscriptEditsChange::namesApply(document)) names_ = document.edits.speakerNames;
}

std::vector<SpeakerNamesForm::Speaker> SpeakerNamesForm::speakers(const TranscriptDocument& document) {
    // The first segment of each speaker, in document order.
    std::map<std::string, const TranscriptSegment*> first;
    for (const TranscriptSegment& segment : document.segments) {
        // `emplace` leaves an existing key alone, so each speaker keeps its earliest segment; the
        // map then orders the list by ID, not by first appearance.
        if (segment.speakerID) first.emplace(*segment.speakerID, &segment);
    }
    std::vector<Speaker> listed;
    listed.reserve(first.size());
    for (const auto& [id, segment] : first) {
        listed.push_back({id, TranscriptDocument::defaultSpeakerLabel(id), segment->text});
    }
    return listed;
}

bool SpeakerNamesForm::showsOwnMicrophone(const TranscriptDocument& document) {
    return !document.microphoneDiarized() &&
           std::any_of(document.segments.begin(), document.segments.end(),
                       [](const TranscriptSegment& segment) { return segment.source == AudioSource::microphone; });
}

std::string SpeakerNamesForm::name(const std::string& speaker) const {
    const auto found = names_.find(speaker);
    return found == names_.end() ? std::string() : found->second;
}

void SpeakerNamesForm::setName(const std::string& speaker, const std::string& name) {
    // `operator[]` adds a speaker not yet present, so any ID can receive a name.
    names_[speaker] = name;
}

}  // namespace varnelo
