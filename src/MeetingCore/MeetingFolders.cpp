#include "MeetingCore/MeetingFolders.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/Uuid.hpp"

#include <exception>

namespace varnelo {
namespace {

const std::filesystem::path manifestName = "session.json";

// A meeting folder is named by the canonical upper-case id the chunk store writes; on a
// case-sensitive file system a lower-case twin is another folder, whose manifest cannot be
// this meeting's.
MeetingSession readManifest(const std::filesystem::path& folder, FileSystem& files) {
    auto session = decodeJson<MeetingSession>(parseJson(DurableFiles::readFile(folder / manifestName, files)));
    if (session.id.text() != folder.filename().string()) {
        throw MeetingError::invalidData("Ungültiges Sitzungsmanifest.");
    }
    return session;
}

}  // namespace

MeetingFolders MeetingFolders::read(const std::filesystem::path& meetingsFolder, FileSystem& files) {
    MeetingFolders found;
    for (const auto& item : std::filesystem::directory_iterator(meetingsFolder)) {
        const std::string name = item.path().filename().string();
        if (!Uuid::parse(name)) continue;
        try {
            found.sessions.push_back(readManifest(item.path(), files));
        } catch (const std::exception& error) {
            found.problems.push_back(name + ": " + error.what());
        }
    }
    return found;
}

}  // namespace varnelo
