#pragma once

#include "VarneloApp/viewmodel/ports/FolderChooser.hpp"

#include <QPointer>
#include <QWidget>

namespace varnelo {

// The folder chooser as a window-modal dialog over a window (the settings window), opened
// without a nested event loop: only folders, one at a time, new folders allowed, with the
// request's message above the list. The answer is given once, when the dialog closes.
class WindowFolderChooser final : public FolderChooser {
public:
    void setWindow(QWidget* window) { window_ = window; }

    void chooseFolder(const Request& request, std::function<void(std::optional<std::filesystem::path>)> answer) override;

private:
    QPointer<QWidget> window_;
};

}  // namespace varnelo
