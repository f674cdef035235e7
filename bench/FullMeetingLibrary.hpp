/*
 * Builds a library snapshot of many meetings, each carrying every detail the model allows.
 * `fillWithFullMeetings` makes one project and the list of custom field definitions. It then hands
 * the same project and list to `fullMeeting` for each meeting, so every meeting's field values
 * line up with the snapshot's own definitions.
 */
#pragma once

#include "MeetingCore/LibrarySnapshot.hpp"
#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/MeetingSession.hpp"

#include <string>
#include <vector>

// A library as a long-time user has it: 1,000 meetings with full details (eight participants,
// every one of 20 custom fields filled, recognition phrases, notes) in one project.
namespace varnelo::bench {

inline constexpr int fullLibraryMeetings = 1'000;
inline constexpr int fullLibraryFields = 20;

// Each meeting is completed, one hour long with 720 chunks, and belongs to `project`; it gets
// exactly one value for each definition in `fields`.
inline MeetingEntry fullMeeting(int index, const std::vector<MeetingFieldDefinition>& fields, const Uuid& project) {
    MeetingEntry entry(MeetingSession(Uuid::random(), "Abstimmung " + std::to_string(index), "firefox-esr",
                                      std::nullopt, true));
    // Start times lie one hour apart: index 2 gives 700,007,200 seconds, so creation order follows
    // the index.
    entry.createdAt = Date(700'000'000.0 + 3600.0 * index);
    entry.projectID = project;
    entry.state = std::string(MeetingEntry::completed);
    entry.duration = 3600;
    entry.chunkCount = 720;
    entry.notes = "Angebot für Müller & Söhne bis Freitag prüfen; Rückfragen an die Buchhaltung.";
    MeetingMetadata details;
    for (int person = 0; person < 8; ++person) details.participants.push_back("Teilnehmerin " + std::to_string(person));
    // Each value reuses its definition's id and name, so the value for "Feld 3" is "Wert Feld 3".
    for (const MeetingFieldDefinition& field : fields) details.fields.push_back({field.id, field.name, "Wert " + field.name});
    details.transcriptionPhrases = std::vector<std::string>{"Varnelo", "Tessivo", "Kickoff", "Quartalsbericht", "Müller"};
    entry.metadata = details;
    return entry;
}

// Fills an empty snapshot, for `MeetingLibrary::update`.
inline void fillWithFullMeetings(LibrarySnapshot& snapshot) {
    // Made once and shared by all meetings, so no meeting refers to a project or field missing
    // from the snapshot.
    const Uuid project = Uuid::random();
    std::vector<MeetingFieldDefinition> fields;
    for (int index = 0; index < fullLibraryFields; ++index) {
        fields.push_back({Uuid::random(), "Feld " + std::to_string(index + 1)});
    }
    // Projects and fields are replaced but meetings are appended, which is why the snapshot must
    // start empty.
    snapshot.projects = {{project, "Kunden"}};
    snapshot.customFields = fields;
    for (int index = 0; index < fullLibraryMeetings; ++index) {
        snapshot.meetings.push_back(fullMeeting(index, fields, project));
    }
}

}  // namespace varnelo::bench
