#pragma once

#include "MeetingCore/Uuid.hpp"

#include <filesystem>

namespace varnelo {

// The folder of one meeting: root/"Meetings"/ followed by the meeting id in its canonical
// upper-case text (the only spelling that names a meeting folder). Touches no file.
inline std::filesystem::path meetingFolder(const std::filesystem::path& root, const Uuid& meetingID) {
    return root / "Meetings" / meetingID.text();
}

}  // namespace varnelo
