#pragma once

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/Date.hpp"
#include "MeetingCore/FileSystem.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/Uuid.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace varnelo {

// After how many days a finished meeting's audio goes to the trash, or never (no days). The
// data folder keeps it as "audio-retention.json"; the app's retention sweep asks `isDue` and
// `fullyProcessed` for each meeting and then calls AudioRemoval::moveToTrash.
struct AudioRetentionPolicy {
    static constexpr std::string_view fileName = "audio-retention.json";
    static constexpr std::int64_t minimumDays = 1;
    static constexpr std::int64_t maximumDays = 36500;

    // Absent: keep audio forever (the key is then left out of the file).
    std::optional<std::int64_t> days;

    bool operator==(const AudioRetentionPolicy&) const = default;

    // The policy unchanged when it keeps audio forever or its days are 1 to 36500; else throws
    // MeetingError invalidData "Bitte 1 bis 36500 Tage oder „Nie“ wählen.".
    AudioRetentionPolicy validated() const;

    // The stored policy of the data folder `root`; keep forever when there is no file. Throws
    // as `validated`, MeetingError invalidData "Ergebnisdatei ist zu groß." above 64 MiB, and
    // passes file and JSON errors on unchanged.
    static AudioRetentionPolicy load(const std::filesystem::path& root, FileSystem& files = FileSystem::real());
    // Validates the policy and writes it to root/"audio-retention.json" atomically (0600).
    void save(const std::filesystem::path& root, FileSystem& files = FileSystem::real()) const;

    // Whether the meeting's audio is old enough to go: the policy has valid days, the meeting
    // is "completed" with at least one chunk, and its recording ended (`endedAt`, the latest
    // "stopped" event) at least that many days before `now` (and not after it). Never fails.
    bool isDue(const MeetingEntry& meeting, std::optional<Date> endedAt, Date now) const;

    // Whether nothing of the meeting `id` waits for processing any more, so its audio may go:
    // it has chunks in `chunks` (any meetings, as recovery found them); its jobs include a
    // completed one and none pending, running or failed; every 60-second window of each of its
    // tracks (tails included) has a stored result that decodes as a speech result and passes
    // its check against the window; its transcript has no speaker assignment pending; and when
    // it recorded the meeting track, its diarization exists and is finished. Errors of the job
    // database, the planning, the decoding, the result check and the transcript loading reach
    // the caller unchanged.
    static bool fullyProcessed(const Uuid& id, const std::filesystem::path& root, const SQLiteJobStore& database,
                               const std::vector<AudioChunk>& chunks, FileSystem& files = FileSystem::real());

    Json toJson() const;
    static AudioRetentionPolicy fromJson(const Json& json);
};

}  // namespace varnelo
