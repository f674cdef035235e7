#include "MeetingCore/LibrarySnapshot.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include <algorithm>
#include <set>

namespace varnelo {
namespace {

MeetingError invalidLibrary() {
    return MeetingError::invalidData("Ungültige Bibliotheksdaten.");
}

template <class Record>
bool idsAreDistinct(const std::vector<Record>& records) {
    std::set<Uuid> ids;
    return std::all_of(records.begin(), records.end(), [&](const Record& record) { return ids.insert(record.id).second; });
}

template <class Records>
auto findByID(Records& records, const Uuid& id) -> decltype(records.data()) {
    const auto found = std::find_if(records.begin(), records.end(), [&](const auto& record) { return record.id == id; });
    return found == records.end() ? nullptr : &*found;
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
    checked.customFields = MeetingFieldDefinition::validated(customFields.value_or(std::vector<MeetingFieldDefinition>{}));
    for (const MeetingEntry& entry : meetings) {
        if (entry.metadata) static_cast<void>(entry.metadata->validated());
    }
    if (!idsAreDistinct(projects) || !idsAreDistinct(meetings)) throw invalidLibrary();
    const bool projectsNamed = std::all_of(projects.begin(), projects.end(), [](const MeetingProject& project) {
        return !UnicodeText::isBlank(project.name);
    });
    const bool entriesSound = std::all_of(meetings.begin(), meetings.end(), [&](const MeetingEntry& entry) {
        return !UnicodeText::isBlank(entry.title) && (!entry.projectID || findByID(projects, *entry.projectID));
    });
    if (!projectsNamed || !entriesSound) throw invalidLibrary();
    return checked;
}

LibrarySnapshot LibrarySnapshot::read(const std::filesystem::path& file, FileSystem& files) {
    return decoded(DurableFiles::readFile(file, files));
}

LibrarySnapshot LibrarySnapshot::decoded(ByteView bytes) {
    auto snapshot = decodeJson<LibrarySnapshot>(parseJson(bytes));
    if (snapshot.version != currentVersion) throw MeetingError::invalidData("Unbekannte Bibliotheksversion.");
    return snapshot;
}

Json LibrarySnapshot::toJson() const {
    Json object = {{"version", version}, {"projects", encodeJson(projects)}, {"meetings", encodeJson(meetings)}};
    putOptional(object, "customFields", customFields);
    return object;
}

LibrarySnapshot LibrarySnapshot::fromJson(const Json& json) {
    return {requireKey<std::int64_t>(json, "version"), requireKey<std::vector<MeetingProject>>(json, "projects"),
            requireKey<std::vector<MeetingEntry>>(json, "meetings"),
            optionalKey<std::vector<MeetingFieldDefinition>>(json, "customFields")};
}

}  // namespace varnelo
