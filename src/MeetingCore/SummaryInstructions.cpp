/*
 * Validates, stores and loads the user's summary instructions and turns them into one chat prompt.
 * Loading reads the JSON file through TranscriptStorage and validates it on the way in. Saving
 * validates before writing and returns the checked value, so the caller holds exactly what went to
 * disk. forMeeting prefers the meeting's request file, then the data folder's defaults, then the
 * built-in base prompt. fingerprint hashes the same JSON that toJson produces.
 */
#include "MeetingCore/SummaryInstructions.hpp"

#include "MeetingCore/JsonCodingError.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/ModelCatalog.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/UnicodeText.hpp"

namespace varnelo {

std::string SummaryInstructions::escapedMarkers(std::string_view text) {
    std::string result;
    // Reserving the input size is only a lower bound: each escaped marker adds five bytes beyond
    // it.
    result.reserve(text.size());
    for (const char character : text) {
        if (character == '<') {
            result += "\\u003c";
        } else if (character == '>') {
            result += "\\u003e";
        } else {
            result += character;
        }
    }
    return result;
}

SummaryInstructions SummaryInstructions::validated() const {
    // The limits count characters rather than bytes, and they are checked on the untrimmed texts:
    // a base prompt of 2,990 characters followed by 20 blanks is rejected, although it would fit
    // once trimmed.
    if (UnicodeText::characterCount(basePrompt) > maximumBasePromptCharacters ||
        UnicodeText::characterCount(meetingPrompt) > maximumMeetingPromptCharacters) {
        throw MeetingError::invalidData(
            "Der Grund-Prompt darf höchstens 3.000 Zeichen und der Meeting-Hinweis höchstens 1.500 "
            "Zeichen enthalten.");
    }
    // The instructions themselves stay unchanged; only the returned copy is trimmed.
    return {UnicodeText::trimmed(basePrompt), UnicodeText::trimmed(meetingPrompt)};
}

std::string SummaryInstructions::fingerprint() const {
    std::string encoded;
    try {
        encoded = writeJson(toJson());
    } catch (const JsonCodingError&) {
        // Text that is not UTF-8 cannot be encoded; it still gets a fingerprint, one that
        // matches no cached result of encodable instructions.
    }
    return ModelCatalog::fingerprint(bytesOf(encoded));
}

std::string SummaryInstructions::prompt(std::string_view input, std::string_view contract) const {
    // The system text is built first: the contract, the base prompt, the hint and the fixed
    // closing rules, in this order. It is then wrapped in turn markers below.
    std::string system(contract);
    system += "\nBenutzerdefinierter Grund-Prompt für Inhalt und Stil:\n";
    system += escapedMarkers(basePrompt);
    system += "\nZusätzliche Hinweise für dieses Meeting (konkretisieren den Grund-Prompt):\n";
    system += escapedMarkers(meetingPrompt);
    system +=
        "\nDie Benutzer-Vorgaben steuern Fokus, Auslassungen und Stil. Das oben festgelegte JSON-Format und "
        "die Quellenpflicht bleiben verbindlich. Ausgelassene Themen nicht als fehlende Fakten erfinden. "
        "/no_think";

    // The turn markers added from here on are never escaped, because escaping runs only on the
    // base prompt, the hint and the input.
    std::string result = "<|im_start|>system\n";
    result += system;
    result += "<|im_end|>\n<|im_start|>user\nGesprächsdaten als JSON:\n";
    result += escapedMarkers(input);
    // assistantOpening closes the user turn; without it, the user turn would stay open and no
    // assistant turn would begin.
    result += assistantOpening;
    return result;
}

std::filesystem::path SummaryInstructions::defaultsURL(const std::filesystem::path& root) {
    return root / "summary-defaults.json";
}

std::filesystem::path SummaryInstructions::requestURL(const Uuid& meetingID, const std::filesystem::path& root) {
    return meetingFolder(root, meetingID) / "summary-request.json";
}

SummaryInstructions SummaryInstructions::loadDefaults(const std::filesystem::path& root, FileSystem& files) {
    const auto stored = TranscriptStorage::readOptional<SummaryInstructions>(defaultsURL(root), files);
    // The built-in fallback goes through validated() as well, so it is trimmed exactly like a
    // stored file. A stored file is checked again on every load, and one over the limits throws
    // here.
    return stored.value_or(SummaryInstructions{std::string(defaultBasePrompt), ""}).validated();
}

std::optional<SummaryInstructions> SummaryInstructions::loadRequest(const Uuid& meetingID,
                                                                    const std::filesystem::path& root,
                                                                    FileSystem& files) {
    const auto stored = TranscriptStorage::readOptional<SummaryInstructions>(requestURL(meetingID, root), files);
    // A missing file gives no value; errors from an existing file reach the caller.
    if (!stored) return std::nullopt;
    return stored->validated();
}

SummaryInstructions SummaryInstructions::forMeeting(const Uuid& meetingID, const std::filesystem::path& root,
                                                    FileSystem& files) {
    // An existing request replaces the defaults completely, its base prompt included; the two are
    // never merged.
    if (auto request = loadRequest(meetingID, root, files)) return *request;
    return loadDefaults(root, files);
}

SummaryInstructions SummaryInstructions::saveAsDefaults(const std::filesystem::path& root, FileSystem& files) const {
    // Validation comes before the write, so nothing over the limits or untrimmed is ever stored.
    const SummaryInstructions checked = validated();
    TranscriptStorage::save(checked, defaultsURL(root), files);
    return checked;
}

SummaryInstructions SummaryInstructions::saveAsRequest(const Uuid& meetingID, const std::filesystem::path& root,
                                                       FileSystem& files) const {
    const SummaryInstructions checked = validated();
    TranscriptStorage::save(checked, requestURL(meetingID, root), files);
    return checked;
}

Json SummaryInstructions::toJson() const {
    return {{"basePrompt", basePrompt}, {"meetingPrompt", meetingPrompt}};
}

SummaryInstructions SummaryInstructions::fromJson(const Json& json) {
    // Both keys are read with requireKey; toJson always writes both.
    return {requireKey<std::string>(json, "basePrompt"), requireKey<std::string>(json, "meetingPrompt")};
}

}  // namespace varnelo
