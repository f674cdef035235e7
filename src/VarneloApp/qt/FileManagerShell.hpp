#pragma once

#include "VarneloApp/viewmodel/ports/DesktopShell.hpp"

namespace varnelo {

// The desktop's file manager: files are shown selected through the freedesktop.org
// FileManager1 interface on the session bus; without it, their folder is opened as a URL.
// Nothing is ever run through a shell.
class FileManagerShell final : public DesktopShell {
public:
    void openFolder(const std::filesystem::path& folder) override;
    void showFiles(const std::vector<std::filesystem::path>& files) override;
};

}  // namespace varnelo
