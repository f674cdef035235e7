#pragma once

#include "Brevalor/RawSummary.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace varnelo {

// Accepted answers of summary groups, kept in the meeting folder's "summary-parts" so that a
// failed or repeated run pays only for groups never accepted. A group's file is named by the
// SHA-256 of the transcript fingerprint, the instruction fingerprint and the group's input data;
// a changed transcript or changed instructions give new names. Files are never removed.
class PartCache {
public:
    static constexpr std::string_view folderName = "summary-parts";
    static constexpr std::string_view keyPrefix = "qwen-summary-v6-source-ids:";

    // Creates the folder (and missing parents) private to the owner; file-system errors reach the caller.
    PartCache(const std::filesystem::path& meetingFolder, std::string transcriptFingerprint,
              std::string instructionFingerprint);

    // The file of a group whose input data is `inputJSON`: 64 lower-case hex digits and ".json".
    std::filesystem::path fileFor(std::string_view inputJSON) const;

    // The accepted answer of the group, if any. An unreadable or undecodable file fails.
    std::optional<RawSummary> answer(std::string_view inputJSON) const;
    // Writes the answer atomically with permissions 0600.
    void store(std::string_view inputJSON, const RawSummary& answer) const;

private:
    std::filesystem::path folder_;
    std::string transcriptFingerprint_;
    std::string instructionFingerprint_;
};

}  // namespace varnelo
