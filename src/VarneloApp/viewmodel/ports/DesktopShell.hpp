#pragma once

#include <filesystem>
#include <vector>

namespace varnelo {

// The desktop's file manager. Failures are the desktop's business: nothing is reported back.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    // Opens the folder itself in the file manager.
    virtual void openFolder(const std::filesystem::path& folder) = 0;
    // Shows the files selected in their folder.
    virtual void showFiles(const std::vector<std::filesystem::path>& files) = 0;
};

}  // namespace varnelo
