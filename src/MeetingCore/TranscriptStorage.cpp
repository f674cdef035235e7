#include "MeetingCore/TranscriptStorage.hpp"

#include "MeetingCore/DurableFiles.hpp"

namespace varnelo::TranscriptStorage {

void saveJson(const Json& json, const std::filesystem::path& at, FileSystem& files) {
    const std::string text = writeJson(json);
    DurableFiles::replaceAtomically(at, bytesOf(text), files);
}

std::optional<Json> readOptionalJson(const std::filesystem::path& at, FileSystem& files) {
    const std::optional<Bytes> bytes = DurableFiles::readOptionalFile(
        at, resultFileLimit, MeetingError::invalidData("Ergebnisdatei ist zu groß."), files);
    if (!bytes) return std::nullopt;
    return parseJson(*bytes);
}

}  // namespace varnelo::TranscriptStorage
