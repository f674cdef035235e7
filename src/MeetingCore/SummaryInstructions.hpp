#pragma once

#include "MeetingCore/FileSystem.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/Uuid.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varnelo {

// What the user says about summaries: a base prompt for every meeting (settings) and a hint
// for one meeting's summary. Stored as "summary-defaults.json" in the data folder and as
// "summary-request.json" in a meeting folder, both always validated before they are written.
struct SummaryInstructions {
    static constexpr std::size_t maximumBasePromptCharacters = 3000;
    static constexpr std::size_t maximumMeetingPromptCharacters = 1500;
    static constexpr std::string_view defaultBasePrompt =
        "Fasse das Gespräch kurz und sachlich auf Deutsch zusammen. Hebe wichtige Ergebnisse, "
        "Entscheidungen, vereinbarte Aufgaben und offene Fragen hervor. Vermeide Wiederholungen und "
        "Smalltalk.";

    std::string basePrompt;
    std::string meetingPrompt;

    bool operator==(const SummaryInstructions&) const = default;

    // Both texts trimmed. The limits (3000 and 1500 characters) are checked before trimming;
    // throws MeetingError invalidData "Der Grund-Prompt darf höchstens 3.000 Zeichen und der
    // Meeting-Hinweis höchstens 1.500 Zeichen enthalten." Empty texts are allowed.
    SummaryInstructions validated() const;

    // The SHA-256 of the instructions' sorted-key JSON, as 64 lower-case hexadecimal digits.
    // Never fails: should the text not be encodable, the digest of no bytes stands in.
    std::string fingerprint() const;

    // The complete chat prompt of one summary request: a system turn with `contract`, the
    // base prompt and the hint; a user turn with `input` (the conversation data as JSON); and
    // the start of the assistant turn with an empty reasoning block. Every "<" and ">" of the
    // base prompt, the hint and the input is written as its six-character JSON escape
    // (backslash, "u003c" or "u003e"), so no user or transcript text can open or close a turn
    // and the input stays valid JSON; the contract goes in unchanged.
    std::string prompt(std::string_view input, std::string_view contract) const;

    // What ends every chat prompt: the user turn closed and the assistant turn opened with an
    // empty reasoning block, so the model answers at once.
    static constexpr std::string_view assistantOpening = "<|im_end|>\n<|im_start|>assistant\n<think>\n\n</think>\n";
    // The text with every "<" and ">" written as its JSON escape (backslash, "u003c" or "u003e"):
    // no text from outside can then form a turn marker of the chat format ("<|" … "|>").
    static std::string escapedMarkers(std::string_view text);

    // root/"summary-defaults.json".
    static std::filesystem::path defaultsURL(const std::filesystem::path& root);
    // root/"Meetings"/<ID>/"summary-request.json".
    static std::filesystem::path requestURL(const Uuid& meetingID, const std::filesystem::path& root);

    // The validated defaults of the data folder; the default base prompt and no hint when the
    // file does not exist. File, JSON and validation errors reach the caller.
    static SummaryInstructions loadDefaults(const std::filesystem::path& root, FileSystem& files = FileSystem::real());
    // The meeting's validated request; no value when the meeting has none.
    static std::optional<SummaryInstructions> loadRequest(const Uuid& meetingID, const std::filesystem::path& root,
                                                          FileSystem& files = FileSystem::real());
    // The instructions a summary of the meeting is made with: its request, else the defaults.
    static SummaryInstructions forMeeting(const Uuid& meetingID, const std::filesystem::path& root,
                                          FileSystem& files = FileSystem::real());

    // Validates and writes atomically (0600); returns what was written. The meeting folder
    // must exist.
    SummaryInstructions saveAsDefaults(const std::filesystem::path& root, FileSystem& files = FileSystem::real()) const;
    SummaryInstructions saveAsRequest(const Uuid& meetingID, const std::filesystem::path& root,
                                      FileSystem& files = FileSystem::real()) const;

    Json toJson() const;
    static SummaryInstructions fromJson(const Json& json);
};

}  // namespace varnelo
