#include "MeetingCore/AudioRemoval.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/TranscriptStorage.hpp"

#include <ctime>
#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace varnelo::AudioRemoval {
namespace {

const std::filesystem::path fullTrackFolderName = "Audio";

bool isAudioItem(const std::filesystem::path& entry) {
    return entry.extension() == ".chunk" || entry.extension() == ".partial" || entry.filename() == fullTrackFolderName;
}

bool isStagingFolder(const std::filesystem::path& entry) {
    return entry.filename().string().starts_with(stagingPrefix);
}

bool somethingAt(const std::filesystem::path& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

// The items to move, in listing order. After a removal that was cut off (the marker exists),
// the staging folders it left hold audio as well.
std::vector<std::filesystem::path> itemsToRemove(const std::filesystem::path& folder, bool removedBefore) {
    std::vector<std::filesystem::path> items;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (isAudioItem(entry.path()) || (removedBefore && isStagingFolder(entry.path()))) items.push_back(entry.path());
    }
    return items;
}

// ISO 8601 in UTC, whole seconds, "Z" suffix.
std::string currentTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[sizeof "2026-03-01T09:15:00Z"];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

struct Move {
    std::filesystem::path from;
    std::filesystem::path to;
};

// Puts the moved items back, last first. Marker (when this removal wrote it) and staging folder
// go only when every moved item is back where it was; otherwise audio is outside the meeting
// folder (staging folder or trash) and the marker must say so.
void rollBack(const std::vector<Move>& moves, const std::filesystem::path& staging,
              const std::optional<std::filesystem::path>& writtenMarker, FileSystem& files) noexcept {
    bool allBack = true;
    for (auto move = moves.rbegin(); move != moves.rend(); ++move) {
        if (!somethingAt(move->to)) {
            allBack = false;
            continue;
        }
        try {
            files.renameNoReplace(move->to, move->from);
        } catch (const std::exception&) {
            allBack = false;
        }
    }
    if (!allBack || !std::filesystem::is_directory(std::filesystem::symlink_status(staging))) return;
    try {
        if (writtenMarker) files.removeFile(*writtenMarker);
    } catch (const std::exception&) {
    }
    std::error_code ignored;
    std::filesystem::remove(staging, ignored);
}

}  // namespace

void moveToTrash(const Uuid& id, const std::filesystem::path& root, SQLiteJobStore& database,
                 const TrashOperation& trash, FileSystem& files) {
    const std::filesystem::path folder = meetingFolder(root, id);
    const std::filesystem::path marker = folder / markerName;
    const bool removedBefore = somethingAt(marker);
    const std::vector<std::filesystem::path> items = itemsToRemove(folder, removedBefore);
    if (items.empty()) {
        if (removedBefore) return;
        throw MeetingError::storage("Keine Audiodateien vorhanden.");
    }
    const std::filesystem::path staging = folder / (std::string(stagingPrefix) + Uuid::random().text());
    DurableFiles::makePrivateFolder(staging, files);
    std::vector<Move> moves;
    try {
        if (!removedBefore) TranscriptStorage::saveJson({{"removedAt", currentTimeText()}}, marker, files);
        for (const std::filesystem::path& item : items) {
            const std::filesystem::path staged = staging / item.filename();
            files.renameNoReplace(item, staged);
            moves.push_back({item, staged});
        }
        trash(staging);
    } catch (...) {
        rollBack(moves, staging, removedBefore ? std::nullopt : std::optional(marker), files);
        throw;
    }
    database.retireAudio(id);
}

}  // namespace varnelo::AudioRemoval
