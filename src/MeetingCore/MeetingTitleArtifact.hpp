#pragma once

#include "MeetingCore/JsonCoding.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace varnelo {

// A meeting's automatic title as the model proposed it, "automatic-title.json" in the meeting
// folder, with the fingerprint of the transcript it was made from. Creating one is the check
// every proposed title must pass, so the app creates it again from a stored title (reading the
// JSON checks nothing) before it applies that title.
class MeetingTitleArtifact {
public:
    // Its file in the meeting folder.
    static constexpr std::string_view fileName = "automatic-title.json";
    static constexpr std::size_t maximumTitleCharacters = 80;
    // The title every new meeting carries until it gets a real one.
    static constexpr std::string_view placeholderTitle = "Neues Meeting";

    // Trims the title; it must then have 1 to 80 characters, differ from "Neues Meeting"
    // (exactly, case-sensitive) and hold no control or format character. Throws MeetingError
    // invalidData "Das Modell hat keinen gültigen kurzen Meeting-Titel geliefert." The
    // fingerprint is stored as given.
    MeetingTitleArtifact(std::string transcriptFingerprint, std::string_view proposedTitle);

    const std::string& transcriptFingerprint() const noexcept { return transcriptFingerprint_; }
    const std::string& title() const noexcept { return title_; }

    Json toJson() const;
    static MeetingTitleArtifact fromJson(const Json& json);

private:
    struct Unchecked {};
    MeetingTitleArtifact(Unchecked, std::string transcriptFingerprint, std::string title);

    std::string transcriptFingerprint_;
    std::string title_;
};

}  // namespace varnelo
