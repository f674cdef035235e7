#pragma once

#include "MeetingCore/FileSystem.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/SpeechModel.hpp"
#include "MeetingCore/Uuid.hpp"

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// The settings a meeting is recognised with: the recogniser, the language, up to 100
// vocabulary phrases to favour and the strength of that favouring. The data folder's default
// is "speech-defaults.json"; each meeting keeps its own copy, "speech-configuration.json",
// written when its recording starts (the defaults with the meeting's phrases added) and read
// by the speech worker for every window.
struct SpeechConfiguration {
    static constexpr std::size_t maximumPhrases = 100;
    static constexpr std::size_t maximumPhraseCharacters = 100;
    static constexpr float minimumBoost = 1.0f;
    static constexpr float maximumBoost = 3.0f;
    static constexpr float standardBoost = 2.0f;
    // The allowed languages, in the order the settings offer them.
    static constexpr std::array<std::string_view, 2> languages{"de-DE", "auto"};

    SpeechModel model = SpeechModel::nemotron;
    std::string language;
    std::vector<std::string> phrases;
    float boost = standardBoost;

    bool operator==(const SpeechConfiguration&) const = default;

    // The configuration with its phrases cleaned: each trimmed, blanks dropped, and of phrases
    // equal after lower-casing only the first kept, in place. Throws MeetingError invalidData
    // "Bitte Deutsch oder Automatisch, Stärke 1–3 und höchstens 100 Begriffe wählen." for a
    // language other than "de-DE" and "auto", a boost outside 1.0 to 3.0 (or not finite) or
    // more than 100 phrases as given (blanks and repeats count), and "Ein Begriff darf maximal
    // 100 Zeichen und keine Steuerzeichen enthalten." for a trimmed phrase longer than 100
    // characters or holding a control or format character.
    SpeechConfiguration validated() const;

    // This configuration, validated, with the meeting's own phrases (cleaned by the same rules)
    // appended where their lower-cased form is new; fails like `validated`, also when the
    // joined list exceeds 100 phrases.
    SpeechConfiguration addingMeetingPhrases(const std::vector<std::string>& meetingPhrases) const;

    // What a meeting without its own configuration file was recognised with: parakeet, "auto",
    // no phrases, boost 2.0.
    static const SpeechConfiguration& legacy();
    // Where the app starts without "speech-defaults.json": nemotron, "de-DE", no phrases, 2.0.
    static SpeechConfiguration initialDefaults();

    // root/"Meetings"/<ID>/"speech-configuration.json".
    static std::filesystem::path sessionURL(const Uuid& meetingID, const std::filesystem::path& root);
    // The meeting's validated configuration; `legacy()` when the meeting has no file. Throws
    // MeetingError invalidData "Ergebnisdatei ist zu groß." above 64 MiB; file and JSON errors
    // (an unknown model name, a missing key) reach the caller unchanged.
    static SpeechConfiguration forSession(const Uuid& meetingID, const std::filesystem::path& root,
                                          FileSystem& files = FileSystem::real());

    // root/"speech-defaults.json".
    static std::filesystem::path defaultsURL(const std::filesystem::path& root);
    // The data folder's validated defaults; `initialDefaults()` when the file does not exist.
    static SpeechConfiguration loadDefaults(const std::filesystem::path& root, FileSystem& files = FileSystem::real());
    // Validates and writes the defaults atomically (0600); returns what was written.
    SpeechConfiguration saveAsDefaults(const std::filesystem::path& root, FileSystem& files = FileSystem::real()) const;

    // The boost is written in its shortest decimal form (1.1, not 1.100000023841858) and read
    // back to the same 32-bit value; a number beyond the 32-bit range is unreadable.
    Json toJson() const;
    static SpeechConfiguration fromJson(const Json& json);
};

}  // namespace varnelo
