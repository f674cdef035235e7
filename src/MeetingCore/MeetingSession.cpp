/*
 * Builds recording manifests and maps them to and from their JSON form. The constructor stamps the
 * current time and schema version, and reading then overwrites both with the stored values.
 */
#include "MeetingCore/MeetingSession.hpp"

namespace varnelo {

MeetingSession::MeetingSession(Uuid sessionID, std::string meetingTitle, std::string bundleID,
                               std::optional<std::string> microphone, bool consent)
    : id(sessionID),
      createdAt(Date::now()),
      title(std::move(meetingTitle)),
      applicationBundleID(std::move(bundleID)),
      microphoneID(std::move(microphone)),
      consentConfirmed(consent) {}

Json MeetingSession::toJson() const {
    Json object = {{"schemaVersion", schemaVersion},
                   {"id", encodeJson(id)},
                   {"createdAt", encodeJson(createdAt)},
                   {"title", title},
                   {"applicationBundleID", applicationBundleID},
                   {"consentConfirmed", consentConfirmed}};
    // No microphone key is written when none was chosen, and reading treats a missing key as no
    // value.
    putOptional(object, "microphoneID", microphoneID);
    return object;
}

MeetingSession MeetingSession::fromJson(const Json& json) {
    MeetingSession session(requireKey<Uuid>(json, "id"), requireKey<std::string>(json, "title"),
                           requireKey<std::string>(json, "applicationBundleID"),
                           optionalKey<std::string>(json, "microphoneID"), requireKey<bool>(json, "consentConfirmed"));
    // Set after construction because the constructor always stamps the current version and time,
    // and the stored values must win.
    session.schemaVersion = requireKey<std::int64_t>(json, "schemaVersion");
    session.createdAt = requireKey<Date>(json, "createdAt");
    return session;
}

}  // namespace varnelo
