#pragma once

#include <filesystem>

namespace varnelo {

// The user's trash. Moving succeeds only when the item really is in the trash afterwards;
// otherwise it throws and the item stays where it was.
class DesktopTrash {
public:
    virtual ~DesktopTrash() = default;
    // Returns where the item now lies in the trash, so a caller can move it back.
    virtual std::filesystem::path moveToTrash(const std::filesystem::path& item) = 0;
    // Puts an item back from `location` (as `moveToTrash` returned it) to `original`, which
    // must be free, and takes it out of the trash's records, as the file manager's "restore"
    // does. Throws when it cannot; the item then stays in the trash.
    virtual void restore(const std::filesystem::path& location, const std::filesystem::path& original) = 0;
};

}  // namespace varnelo
