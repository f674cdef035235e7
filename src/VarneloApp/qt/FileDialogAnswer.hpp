#pragma once

#include <filesystem>
#include <functional>
#include <optional>

class QFileDialog;

// How a file dialog's ending becomes the answer a port promised: the first chosen path when
// it was accepted, nothing when it was cancelled or closed.
namespace varnelo::FileDialogAnswer {

// Opens `dialog` without a nested event loop, deleted when closed; `answer` is called once,
// whichever way the dialog ends.
void open(QFileDialog* dialog, std::function<void(std::optional<std::filesystem::path>)> answer);

}  // namespace varnelo::FileDialogAnswer
