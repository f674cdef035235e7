#pragma once

#include "VarneloApp/viewmodel/workspace/MeetingMenu.hpp"
#include "VarneloApp/viewmodel/shell/QuitCoordinator.hpp"
#include "VarneloApp/viewmodel/shell/QuitReply.hpp"

#include <QObject>

#include <memory>

namespace varnelo {

class MainWindow;
class MeetingTrayIcon;
class ModelSetupController;
class RecorderViewModel;
class SettingsWindow;

// The app's windows around the recorder: the main window, the settings window and, where the
// desktop has a tray, the tray icon. It runs the start task each time the main window's
// content appears and sends every quit request (menu, tray, closing the main window without a
// tray, and what the program adds: signals, the session manager) through the quit coordinator.
class AppShell : public QObject {
    Q_OBJECT

public:
    AppShell(std::shared_ptr<RecorderViewModel> model, ModelSetupController& setup, QuitCoordinator& quit,
             bool withTray, QObject* parent = nullptr);
    ~AppShell() override;

    MainWindow& mainWindow() const { return *mainWindow_; }
    SettingsWindow& settingsWindow() const { return *settingsWindow_; }
    // Null without a tray.
    MeetingTrayIcon* tray() const { return tray_.get(); }

    // Shows the main window; its content appearing starts the start task.
    void show();
    // One quit request; `quitDecided` follows when the coordinator says so, now or later.
    QuitReply requestQuit();
    // A quit request that must not be dropped (a termination signal): refused while the
    // recorder is busy, it is made again once it is not.
    QuitReply insistOnQuit();
    // Brings the main window back, also after it was closed into the tray.
    void openMainWindow();

Q_SIGNALS:
    // The start task ran through (recovery, then the capture sources).
    void startupFinished();
    // A quit request ended in quitting: the program ends its event loop.
    void quitDecided();

private:
    void appeared();
    void closeRequested();
    void perform(MeetingMenu::Action action);
    QuitCoordinator::Answer quitAnswer();

    std::shared_ptr<RecorderViewModel> model_;
    ModelSetupController& setup_;
    QuitCoordinator& quit_;
    std::unique_ptr<MainWindow> mainWindow_;
    std::unique_ptr<SettingsWindow> settingsWindow_;
    std::unique_ptr<MeetingTrayIcon> tray_;
};

}  // namespace varnelo
