#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace varnelo {

// The desktop's folder chooser. The answer arrives later, on the main thread, exactly once:
// the chosen folder, or no value when the user cancelled. The app answers with a window-modal
// dialog; tests answer directly.
class FolderChooser {
public:
    struct Request {
        std::string title;
        std::string confirmButton;
        std::string message;
        // Where the chooser opens.
        std::filesystem::path startFolder;
    };

    virtual ~FolderChooser() = default;
    virtual void chooseFolder(const Request& request, std::function<void(std::optional<std::filesystem::path>)> answer) = 0;
};

}  // namespace varnelo
