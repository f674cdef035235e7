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
};

}  // namespace varnelo
