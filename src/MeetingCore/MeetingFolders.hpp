#pragma once

#include "MeetingCore/FileSystem.hpp"
#include "MeetingCore/MeetingSession.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace varnelo {

// What the meeting folders below "Meetings" say about themselves: the manifest of each folder
// named like a meeting id, and the folders whose manifest could not be read. Only reads, so a
// launch can gather it on a background thread before the library is brought in line with it.
struct MeetingFolders {
    std::vector<MeetingSession> sessions;
    // "<folder name>: <reason>" for a manifest that cannot be read, does not decode or names
    // another meeting than the folder's canonical upper-case name.
    std::vector<std::string> problems;

    // Items not named like a meeting id are passed over. Throws when the folder cannot be listed.
    static MeetingFolders read(const std::filesystem::path& meetingsFolder, FileSystem& files = FileSystem::real());
};

}  // namespace varnelo
