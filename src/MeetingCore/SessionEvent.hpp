#pragma once

#include "MeetingCore/Date.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/Uuid.hpp"

#include <optional>
#include <string>

namespace varnelo {

// One entry of a meeting's event log "events.json": a noteworthy step in the meeting's life
// (start, pause, stop, a warning, reprocessing, audio moved to the trash). Fixed once made.
class SessionEvent {
public:
    // An event happening now, with a new random id. The kind is a word the caller chooses;
    // the detail is free text such as an error message.
    explicit SessionEvent(std::string kind, std::optional<std::string> detail = std::nullopt);

    const Uuid& id() const noexcept { return id_; }
    Date date() const noexcept { return date_; }
    const std::string& kind() const noexcept { return kind_; }
    const std::optional<std::string>& detail() const noexcept { return detail_; }

    bool operator==(const SessionEvent&) const = default;

    Json toJson() const;
    static SessionEvent fromJson(const Json& json);

private:
    SessionEvent(Uuid id, Date date, std::string kind, std::optional<std::string> detail);

    Uuid id_;
    Date date_;
    std::string kind_;
    std::optional<std::string> detail_;
};

}  // namespace varnelo
