#pragma once

#include "VarneloApp/viewmodel/ports/DesktopShell.hpp"

#include <filesystem>
#include <vector>

namespace varnelo::test {

// Notes what the view model asked the file manager to show.
class RecordingDesktopShell final : public DesktopShell {
public:
    void openFolder(const std::filesystem::path& folder) override { openedFolders.push_back(folder); }
    void showFiles(const std::vector<std::filesystem::path>& files) override { shownFiles.push_back(files); }

    std::vector<std::filesystem::path> openedFolders;
    std::vector<std::vector<std::filesystem::path>> shownFiles;
};

}  // namespace varnelo::test
