#pragma once

#include "MeetingCore/Date.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/MeetingMetadata.hpp"
#include "MeetingCore/MeetingSession.hpp"
#include "MeetingCore/Uuid.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnelo {

// One recorded meeting in the library. Its id is the session id and names the meeting folder.
struct MeetingEntry {
    // The title a meeting starts with until it gets its automatic title.
    static constexpr std::string_view untitled = "Neues Meeting";

    // The life-cycle words in use. The state is stored as plain text and never checked: the
    // core writes only `starting` (new entries) and `interrupted` (reconciliation).
    static constexpr std::string_view starting = "starting";
    static constexpr std::string_view recording = "recording";
    static constexpr std::string_view paused = "paused";
    static constexpr std::string_view completed = "completed";
    static constexpr std::string_view failed = "failed";
    static constexpr std::string_view interrupted = "interrupted";

    Uuid id;
    std::string title;
    Date createdAt;
    std::optional<Uuid> projectID;
    bool pinned = false;
    std::string notes;
    std::optional<MeetingMetadata> metadata;
    std::string state;
    // Seconds of recorded audio.
    double duration = 0;
    std::int64_t chunkCount = 0;
    std::optional<bool> automaticTitlePending;

    MeetingEntry() = default;
    // The entry of a recording that starts now: id, title (unchanged, even blank) and creation
    // time of the session, the given project, not pinned, no notes or details, "starting",
    // no audio yet.
    explicit MeetingEntry(const MeetingSession& session, std::optional<Uuid> project = std::nullopt);

    bool operator==(const MeetingEntry&) const = default;

    // Whether the meeting still waits for its automatic title: the stored flag when there is
    // one, else whether the title is exactly "Neues Meeting".
    bool needsAutomaticTitle() const;

    Json toJson() const;
    static MeetingEntry fromJson(const Json& json);
};

}  // namespace varnelo
