#pragma once

#include "VarneloApp/viewmodel/ports/MeetingQuestions.hpp"
#include "VarneloApp/viewmodel/ports/QuitQuestions.hpp"
#include "VarneloApp/viewmodel/ports/RecorderDialogs.hpp"

#include <QPointer>
#include <QWidget>

namespace varnelo {

// The recorder's questions as window-modal dialogs over the main window, opened without a
// nested event loop; each answer is given once, when the dialog closes, however it closes.
class WindowDialogs final : public RecorderDialogs, public QuitQuestions, public MeetingQuestions {
public:
    // `window` carries the dialogs; it is brought forward first, as the app may be in the tray.
    void setWindow(QWidget* window) { window_ = window; }

    void askUnsavedDetails(std::function<void(UnsavedDetailsAnswer)> answer) override;
    void chooseExportPath(const std::string& suggestedName, bool plain,
                          std::function<void(std::optional<std::filesystem::path>)> answer) override;
    void confirmQuitAfterAudioFailure(std::function<void(bool quit)> answer) override;
    // A destructive confirmation starts on "Abbrechen", so Return never removes anything.
    void confirm(const MeetingConfirmation& asked, std::function<void(bool confirmed)> answer) override;

private:
    QWidget* shownWindow() const;

    QPointer<QWidget> window_;
};

}  // namespace varnelo
