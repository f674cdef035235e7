#pragma once

#include "MeetingCore/TranscriptBlock.hpp"
#include "MeetingCore/TranscriptDocument.hpp"
#include "MeetingCore/Uuid.hpp"

#include <map>
#include <optional>
#include <string>

namespace varnelo {

// The texts and the speaker name being typed in the correction sheet of one transcript block,
// for the speaker assignment the sheet was opened with. Kept while the transcript reloads
// underneath.
class TranscriptCorrectionForm {
public:
    // Every segment of the block starts with its current text (earlier corrections applied);
    // the name with the stored name of the block's speaker when the stored names belong to the
    // document's speaker assignment, otherwise empty.
    TranscriptCorrectionForm(TranscriptBlock block, const TranscriptDocument& document);

    const TranscriptBlock& block() const { return block_; }
    const std::map<Uuid, std::string>& texts() const { return texts_; }
    const std::string& text(const Uuid& segment) const;
    void setText(const Uuid& segment, std::string text);
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // The block belongs to a diarized speaker, who can be named here, and the speaker
    // assignment has not changed since the sheet opened.
    bool offersName() const;
    // No segment text is blank: a segment cannot be corrected to nothing.
    bool canSave() const;

    // The speaker assignment the sheet was opened for; none when the meeting had none.
    const std::optional<Uuid>& generation() const { return generation_; }

    // After a save that kept the texts but not the name, because the speaker assignment was
    // made again meanwhile: why; the name is no longer offered.
    const std::optional<std::string>& notice() const { return notice_; }
    void nameRefused(std::string message) { notice_ = std::move(message); }

    // The accessible name of a segment's editor: "Transkript-Korrektur " and its time stamp.
    static std::string editorName(const std::string& timestamp);

private:
    TranscriptBlock block_;
    std::map<Uuid, std::string> texts_;
    std::string name_;
    std::optional<Uuid> generation_;
    std::optional<std::string> notice_;
};

}  // namespace varnelo
