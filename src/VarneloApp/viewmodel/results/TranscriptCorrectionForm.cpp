/*
 * Holds the texts and speaker name typed in one block's correction sheet, keyed by segment ID. It
 * also keeps the speaker generation the sheet opened with, which `TranscriptEditSave` compares
 * against the one on disk.
 */
#include "VarneloApp/viewmodel/results/TranscriptCorrectionForm.hpp"

#include "MeetingCore/UnicodeText.hpp"
#include "VarneloApp/viewmodel/results/TranscriptEditsChange.hpp"

#include <algorithm>

namespace varnelo {

TranscriptCorrectionForm::TranscriptCorrectionForm(TranscriptBlock block, const TranscriptDocument& document)
    : block_(std::move(block)), generation_(TranscriptEditsChange::generationOf(document)) {
    // `texts_` holds exactly the block's segments, and `setText` adds none.
    for (const TranscriptSegment& segment : block_.segments) texts_.emplace(segment.id, segment.text);
    const std::optional<std::string>& speaker = block_.firstSegment().speakerID;
    if (!speaker || !TranscriptEditsChange::namesApply(document)) return;
    const auto stored = document.edits.speakerNames.find(*speaker);
    if (stored != document.edits.speakerNames.end()) name_ = stored->second;
}

const std::string& TranscriptCorrectionForm::text(const Uuid& segment) const {
    // `at` throws `std::out_of_range` for a segment outside the block.
    return texts_.at(segment);
}

void TranscriptCorrectionForm::setText(const Uuid& segment, std::string text) {
    const auto found = texts_.find(segment);
    // An ID outside the block is ignored, so a save never carries text for other segments.
    if (found != texts_.end()) found->second = std::move(text);
}

bool TranscriptCorrectionForm::offersName() const {
    return block_.firstSegment().speakerID.has_value() && !notice_;
}

bool TranscriptCorrectionForm::canSave() const {
    // A block with no segments has nothing blank and can be saved.
    return std::none_of(texts_.begin(), texts_.end(),
                        [](const auto& entry) { return UnicodeText::isBlank(entry.second); });
}

std::string TranscriptCorrectionForm::editorName(const std::string& timestamp) {
    return "Transkript-Korrektur " + timestamp;
}

}  // namespace varnelo
