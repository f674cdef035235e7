#pragma once

#include <QAbstractButton>

namespace varnelo {

// The gear button that opens the app's settings window, or brings it forward. Like the app
// menu's settings command it triggers the action named `actionName` of its window (the main
// window carries it), so it needs nothing from whoever places it.
class MeetingSettingsButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr const char* actionName = "showSettingsWindow";

    explicit MeetingSettingsButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // Triggers the settings command of `origin`'s window, else of any window of the app that
    // carries it: every way to the settings opens the same window.
    static void showSettings(const QWidget& origin);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace varnelo
