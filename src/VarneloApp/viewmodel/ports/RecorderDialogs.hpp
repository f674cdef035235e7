#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace varnelo {

// The questions the view model asks the user. Each answer arrives later, on the main thread,
// exactly once; the app answers with window-modal dialogs, tests answer directly.
class RecorderDialogs {
public:
    enum class UnsavedDetailsAnswer { saveAndQuit, cancel, discard };

    virtual ~RecorderDialogs() = default;

    // "Ungespeicherte Meeting-Angaben" before quitting.
    virtual void askUnsavedDetails(std::function<void(UnsavedDetailsAnswer)> answer) = 0;
    // Where to export a meeting: a save dialog for plain text (`plain`) or Markdown, suggesting
    // `suggestedName`; no value when the user cancelled.
    virtual void chooseExportPath(const std::string& suggestedName, bool plain,
                                  std::function<void(std::optional<std::filesystem::path>)> answer) = 0;
};

}  // namespace varnelo
