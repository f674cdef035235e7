/*
 * Builds the library entry of a starting session, decides whether it still waits for an automatic
 * title, and codes it to and from JSON. Required members are written always and read with
 * `requireKey`. The three optional members go through `putOptional` and `optionalKey`.
 */
#include "MeetingCore/MeetingEntry.hpp"

namespace varnelo {

MeetingEntry::MeetingEntry(const MeetingSession& session, std::optional<Uuid> project)
    : id(session.id), title(session.title), createdAt(session.createdAt), projectID(project), state(starting) {}

bool MeetingEntry::needsAutomaticTitle() const {
    // A stored flag wins either way: false means no automatic title even while the title is still
    // "Neues Meeting". Without a flag the comparison is exact, so "Neues Meeting " with a trailing
    // space does not count.
    return automaticTitlePending.value_or(title == untitled);
}

Json MeetingEntry::toJson() const {
    Json object = {{"id", encodeJson(id)},
                   {"title", title},
                   {"createdAt", encodeJson(createdAt)},
                   {"pinned", pinned},
                   {"notes", notes},
                   {"state", state},
                   {"duration", duration},
                   {"chunkCount", chunkCount}};
    putOptional(object, "projectID", projectID);
    putOptional(object, "metadata", metadata);
    putOptional(object, "automaticTitlePending", automaticTitlePending);
    return object;
}

MeetingEntry MeetingEntry::fromJson(const Json& json) {
    MeetingEntry entry;
    entry.id = requireKey<Uuid>(json, "id");
    entry.title = requireKey<std::string>(json, "title");
    entry.createdAt = requireKey<Date>(json, "createdAt");
    entry.projectID = optionalKey<Uuid>(json, "projectID");
    entry.pinned = requireKey<bool>(json, "pinned");
    entry.notes = requireKey<std::string>(json, "notes");
    entry.metadata = optionalKey<MeetingMetadata>(json, "metadata");
    // Any text is accepted as the state.
    entry.state = requireKey<std::string>(json, "state");
    entry.duration = requireKey<double>(json, "duration");
    entry.chunkCount = requireKey<std::int64_t>(json, "chunkCount");
    // A missing key leaves the flag empty, so `needsAutomaticTitle` falls back to the title.
    entry.automaticTitlePending = optionalKey<bool>(json, "automaticTitlePending");
    return entry;
}

}  // namespace varnelo
