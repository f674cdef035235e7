#pragma once

#include "MeetingCore/TranscriptDocument.hpp"
#include "MeetingCore/Uuid.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace varnelo {

// The names being typed in the speaker-names sheet, for the speaker assignment the sheet was
// opened with. The names are kept while the transcript reloads underneath; the speakers and
// their samples are read from the transcript as it is at each redraw.
class SpeakerNamesForm {
public:
    // One voice of the speaker assignment: its ID, the label it has without a name, and what
    // it said first (corrections applied).
    struct Speaker {
        std::string id;
        std::string label;
        std::string sample;
    };

    // Starts with the stored names when they belong to the document's speaker assignment,
    // otherwise with none.
    explicit SpeakerNamesForm(const TranscriptDocument& document);

    // Every speaker ID of the shown segments once, in plain code-point order ("0", "1", "10",
    // "2", "mic:0").
    static std::vector<Speaker> speakers(const TranscriptDocument& document);
    // The note "Ich · Mikrofonspur": the microphone track has speech and is not diarized, so it
    // stands for the user.
    static bool showsOwnMicrophone(const TranscriptDocument& document);

    const std::map<std::string, std::string>& names() const { return names_; }
    // The name typed for the speaker; empty when none.
    std::string name(const std::string& speaker) const;
    // Every edit is kept, an empty text too (saving drops it).
    void setName(const std::string& speaker, const std::string& name);

    // The speaker assignment the names were opened for; none when the meeting had none.
    const std::optional<Uuid>& generation() const { return generation_; }

    // After a refused save: why, and the sheet saves no more.
    const std::optional<std::string>& refusal() const { return refusal_; }
    bool canSave() const { return !refusal_; }
    void refuse(std::string message) { refusal_ = std::move(message); }

private:
    std::map<std::string, std::string> names_;
    std::optional<Uuid> generation_;
    std::optional<std::string> refusal_;
};

}  // namespace varnelo
