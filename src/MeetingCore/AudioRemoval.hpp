#pragma once

#include "MeetingCore/FileSystem.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/Uuid.hpp"

#include <filesystem>
#include <functional>
#include <string_view>

// Removes a meeting's audio while its text stays: transcript results, edits, notes, summaries
// and versions remain in the meeting folder.
//
//     <root>/Meetings/<MEETING>/audio-removed.json         {"removedAt":"2026-03-01T09:15:00Z"}, 0600
//     <root>/Meetings/<MEETING>/.Audio-entfernen-<UUID>/   staging folder of one removal, 0700
//
// The audio items are the meeting folder's direct entries ending in ".chunk" or ".partial" and
// the entry "Audio" (the full-track files). The caller holds the data folder's inference lock.
namespace varnelo::AudioRemoval {

inline constexpr std::string_view markerName = "audio-removed.json";
inline constexpr std::string_view stagingPrefix = ".Audio-entfernen-";

// Moves the given folder to the user's trash, or throws. Only a folder that is really in the
// trash counts as moved.
using TrashOperation = std::function<void(const std::filesystem::path& folder)>;

// Moves the meeting's audio items into a new staging folder, writes the marker, hands the
// staging folder to `trash` and then retires the meeting's audio in the job database (whose
// error is passed on, with the audio in the trash and the marker kept).
//
// A failure of writing the marker, of a move or of `trash` is rolled back: every moved item
// still in the staging folder goes back, and only when all moved items are back are the marker
// and the staging folder deleted; otherwise both stay, so audio that left the folder is never
// without the marker. The failure is then passed on.
//
// When the marker exists already, leftover audio items and staging folders of an earlier
// removal that was cut off are removed the same way (the marker is kept, also on rollback);
// with nothing left over the call succeeds at once. With neither marker nor audio items it
// throws MeetingError storage "Keine Audiodateien vorhanden.". Errors of listing the folder,
// of the file system and of `trash` reach the caller unchanged.
void moveToTrash(const Uuid& id, const std::filesystem::path& root, SQLiteJobStore& database,
                 const TrashOperation& trash, FileSystem& files = FileSystem::real());

}  // namespace varnelo::AudioRemoval
