#pragma once

#include <QMainWindow>

class QAction;
class QMenu;
class QVBoxLayout;

namespace varnelo {

class ModelSetupController;

// The main window "Tessivo": the model set-up banner above, the workspace below it, the set-up
// sheet over it, and the app's menus ("Tessivo" with the settings, the local models and quit;
// "Datei" with a new meeting; "Darstellung" with what the workspace offers for its display). It decides nothing: it announces when its content appears,
// when the user closes it and what the user chose in its menus.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr const char* identifier = "main";
    static constexpr QSize initialSize{1180, 780};
    static constexpr QSize smallestSize{860, 560};

    explicit MainWindow(ModelSetupController& setup, QWidget* parent = nullptr);

    // The one place where the workspace is set: it replaces what the window shows below the
    // banner (at first an empty state), and its actions fill "Darstellung". The window takes
    // ownership.
    void setWorkspace(QWidget* workspace);
    QWidget* workspace() const { return workspace_; }
    // Another strip above the workspace, below those already there. The window takes ownership.
    void addBanner(QWidget* banner);

    QAction* showSettingsAction() const { return showSettings_; }
    QAction* localModelsAction() const { return localModels_; }
    QAction* quitAction() const { return quit_; }
    QAction* newMeetingAction() const { return newMeeting_; }
    QMenu* viewMenu() const { return view_; }

Q_SIGNALS:
    // The window's content appeared (first shown, or shown again after it was closed).
    void appeared();
    // The user closed the window; it stays open until told otherwise.
    void closeRequested();
    // "Neues Meeting": the workspace opens the new-meeting screen.
    void newMeetingRequested();
    void settingsRequested();
    void quitRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus(ModelSetupController& setup);

    QVBoxLayout* content_;
    QWidget* workspace_ = nullptr;
    QAction* showSettings_ = nullptr;
    QAction* localModels_ = nullptr;
    QAction* quit_ = nullptr;
    QAction* newMeeting_ = nullptr;
    QMenu* view_ = nullptr;
};

}  // namespace varnelo
