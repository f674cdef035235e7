/*
 * Maps each summary group's input data to one JSON file in the meeting's part cache folder and
 * reads or writes the accepted answer there. The constructor creates the folder before any lookup.
 */
#include "Brevalor/PartCache.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/ModelCatalog.hpp"
#include "MeetingCore/TranscriptStorage.hpp"

namespace varnelo {

PartCache::PartCache(const std::filesystem::path& meetingFolder, std::string transcriptFingerprint,
                     std::string instructionFingerprint)
    : folder_(meetingFolder / folderName),
      transcriptFingerprint_(std::move(transcriptFingerprint)),
      instructionFingerprint_(std::move(instructionFingerprint)) {
    DurableFiles::makePrivateFolders(folder_);
}

std::filesystem::path PartCache::fileFor(std::string_view inputJSON) const {
    // Prefix, both fingerprints and the input are joined without separators. Changing keyPrefix
    // renames every file, so answers stored under the old prefix are no longer found.
    std::string key(keyPrefix);
    key += transcriptFingerprint_;
    key += instructionFingerprint_;
    key += inputJSON;
    return folder_ / (ModelCatalog::fingerprint(bytesOf(key)) + ".json");
}

std::optional<RawSummary> PartCache::answer(std::string_view inputJSON) const {
    return TranscriptStorage::readOptional<RawSummary>(fileFor(inputJSON));
}

void PartCache::store(std::string_view inputJSON, const RawSummary& answer) const {
    TranscriptStorage::save(answer, fileFor(inputJSON));
}

}  // namespace varnelo
