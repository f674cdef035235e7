/*
 * Checks a library snapshot against its rules: valid custom field definitions and meeting details,
 * distinct ids, titles and project names that are not blank, and project references that resolve.
 * It also reads the snapshot from JSON and writes it back. validateChange skips the per-entry
 * checks for entries that unchangedIn reports as equal to an entry of the previous snapshot; the
 * checks that span entries always run again. Decoding rejects every version other than
 * currentVersion.
 */
#include "MeetingCore/LibrarySnapshot.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include <algorithm>
#include <map>
#include <set>

namespace varnelo {
namespace {

MeetingError invalidLibrary() {
    return MeetingError::invalidData("Ungültige Bibliotheksdaten.");
}

template <class Record>
bool idsAreDistinct(const std::vector<Record>& records) {
    std::set<Uuid> ids;
    // insert returns false on the first repeated id, and all_of stops at that point.
    return std::all_of(records.begin(), records.end(), [&](const Record& record) { return ids.insert(record.id).second; });
}

template <class Records>
auto findByID(Records& records, const Uuid& id) -> decltype(records.data()) {
    const auto found = std::find_if(records.begin(), records.end(), [&](const auto& record) { return record.id == id; });
    return found == records.end() ? nullptr : &*found;
}

void validateDetails(const MeetingEntry& entry) {
    // The validated copy is thrown away; only whether the check throws matters here.
    if (entry.metadata) static_cast<void>(entry.metadata->validated());
}

void validateTitle(const MeetingEntry& entry) {
    if (UnicodeText::isBlank(entry.title)) throw invalidLibrary();
}

void validateProject(const MeetingEntry& entry, const std::vector<MeetingProject>& projects) {
    if (entry.projectID && !findByID(projects, *entry.projectID)) throw invalidLibrary();
}

}  // namespace

const MeetingEntry* LibrarySnapshot::meeting(const Uuid& id) const {
    return findByID(meetings, id);
}

MeetingEntry* LibrarySnapshot::meeting(const Uuid& id) {
    return findByID(meetings, id);
}

LibrarySnapshot LibrarySnapshot::validated() const {
    LibrarySnapshot checked = *this;
    // With no previous snapshot, every entry counts as unchecked and checkedBefore never reads
    // unchanged, so an empty list is enough.
    checked.validateChange(nullptr, {});
    return checked;
}

void LibrarySnapshot::validateChange(const LibrarySnapshot* previous,
                                     const std::vector<std::optional<std::size_t>>& unchanged) {
    // What passed the checks before passes them again: the checks of a meeting's details and
    // title look at that entry alone.
    const auto checkedBefore = [&](std::size_t index) { return previous && unchanged.at(index).has_value(); };
    if (!previous || customFields != previous->customFields) {
        // Normalizes in place: an absent list becomes a validated empty list, so the field is
        // always set afterwards. This write is why validated() works on a copy.
        customFields = MeetingFieldDefinition::validated(customFields.value_or(std::vector<MeetingFieldDefinition>{}));
    }
    for (std::size_t index = 0; index < meetings.size(); ++index) {
        if (!checkedBefore(index)) validateDetails(meetings[index]);
    }
    if (!idsAreDistinct(projects) || !idsAreDistinct(meetings)) throw invalidLibrary();
    const bool projectsNamed = std::all_of(projects.begin(), projects.end(), [](const MeetingProject& project) {
        return !UnicodeText::isBlank(project.name);
    });
    if (!projectsNamed) throw invalidLibrary();
    for (std::size_t index = 0; index < meetings.size(); ++index) {
        if (!checkedBefore(index)) validateTitle(meetings[index]);
        // Project references are checked for every entry, because a project may be gone even when
        // the entry itself is unchanged.
        validateProject(meetings[index], projects);
    }
}

void LibrarySnapshot::validateMeeting(const MeetingEntry& entry, const MeetingEntry* previous) const {
    // Checks one entry against this snapshot's projects, and checks details and title again only
    // where they differ from the previous entry.
    if (!previous || entry.metadata != previous->metadata) validateDetails(entry);
    if (!previous || entry.title != previous->title) validateTitle(entry);
    validateProject(entry, projects);
}

std::vector<std::optional<std::size_t>> LibrarySnapshot::unchangedIn(const LibrarySnapshot& previous) const {
    std::vector<std::optional<std::size_t>> found(meetings.size());
    // Looked up by id only once an entry is not where it was (after an insertion or a sort).
    std::map<Uuid, std::size_t> positions;
    for (std::size_t index = 0; index < meetings.size(); ++index) {
        const MeetingEntry& entry = meetings[index];
        std::optional<std::size_t> at;
        if (index < previous.meetings.size() && previous.meetings[index].id == entry.id) {
            at = index;
        } else {
            if (positions.empty()) {
                // The map is built lazily on the first entry that has moved. It is filled
                // backwards, so for a repeated id the earliest position wins.
                for (std::size_t old = previous.meetings.size(); old-- > 0;) positions[previous.meetings[old].id] = old;
            }
            if (const auto position = positions.find(entry.id); position != positions.end()) at = position->second;
        }
        // Example: a meeting moved from index 3 to index 0 and left equal gives found[0] = 3. An
        // entry that is moved and edited stays empty.
        if (at && previous.meetings[*at] == entry) found[index] = at;
    }
    return found;
}

LibrarySnapshot LibrarySnapshot::read(const std::filesystem::path& file, FileSystem& files) {
    return decoded(TranscriptStorage::readResultFile(file, files));
}

LibrarySnapshot LibrarySnapshot::decoded(ByteView bytes) {
    auto snapshot = decodeJson<LibrarySnapshot>(parseJson(bytes));
    if (snapshot.version != currentVersion) throw MeetingError::invalidData("Unbekannte Bibliotheksversion.");
    return snapshot;
}

Json LibrarySnapshot::toJson() const {
    Json object = toJsonWithoutMeetings();
    // The meetings placeholder that toJsonWithoutMeetings writes as an empty array is replaced
    // here, so both encodings share one layout.
    object["meetings"] = encodeJson(meetings);
    return object;
}

Json LibrarySnapshot::toJsonWithoutMeetings() const {
    Json object = {{"version", version}, {"projects", encodeJson(projects)}, {"meetings", Json::array()}};
    putOptional(object, "customFields", customFields);
    return object;
}

LibrarySnapshot LibrarySnapshot::fromJson(const Json& json) {
    return {requireKey<std::int64_t>(json, "version"), requireKey<std::vector<MeetingProject>>(json, "projects"),
            requireKey<std::vector<MeetingEntry>>(json, "meetings"),
            optionalKey<std::vector<MeetingFieldDefinition>>(json, "customFields")};
}

}  // namespace varnelo
