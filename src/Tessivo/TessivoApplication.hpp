#pragma once

#include "VarneloApp/capture/CaptureEnvironment.hpp"
#include "VarneloApp/capture/PulseMicrophoneEnumerator.hpp"
#include "VarneloApp/desktop/FreedesktopTrash.hpp"
#include "VarneloApp/processing/ModelSetupController.hpp"
#include "VarneloApp/qt/DesktopClipboard.hpp"
#include "VarneloApp/qt/DesktopColorScheme.hpp"
#include "VarneloApp/qt/FileManagerShell.hpp"
#include "VarneloApp/qt/QtExecutor.hpp"
#include "VarneloApp/qt/SettingsPreferences.hpp"
#include "VarneloApp/qt/TerminationSignals.hpp"
#include "VarneloApp/qt/WindowDialogs.hpp"
#include "VarneloApp/qt/WindowFolderChooser.hpp"
#include "VarneloApp/ui/shell/AppShell.hpp"
#include "VarneloApp/ui/shell/WindowAppearance.hpp"
#include "VarneloApp/viewmodel/shell/QuitCoordinator.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"
#include "VarneloApp/viewmodel/results/TranscriptAppearance.hpp"

#include <memory>

class QApplication;

namespace varnelo {

// Everything the program Tessivo is made of, wired once for the life of its event loop: the
// main thread as executor, the preferences, the sound server, the desktop's trash, file
// manager, dialogs and colour scheme, the model set-up, the recorder, the quit coordinator and
// the windows. Made after the QApplication, run once.
class TessivoApplication {
public:
    // Before the QApplication: private files only, no death by a closed pipe, and the names
    // the preferences are stored under.
    static void prepareProcess();

    explicit TessivoApplication(QApplication& application);
    ~TessivoApplication();
    TessivoApplication(const TessivoApplication&) = delete;
    TessivoApplication& operator=(const TessivoApplication&) = delete;

    AppShell& shell() const { return *shell_; }
    RecorderViewModel& model() const { return *model_; }

    // Shows the main window and runs the event loop; the exit status.
    int run();

private:
    RecorderViewModel::Ports ports();
    void connectQuitSources();

    QApplication& application_;
    QtExecutor main_;
    // First, so a termination signal is never fatal once the program is being set up: it waits
    // in the pipe until the event loop runs.
    TerminationSignals signals_;
    SettingsPreferences preferences_;
    TranscriptAppearance transcriptDisplay_{preferences_};
    DesktopColorScheme desktopScheme_;
    WindowAppearance appearance_;
    CaptureEnvironment capture_;
    PulseMicrophoneEnumerator microphones_;
    FreedesktopTrash trash_;
    FileManagerShell fileManager_;
    WindowDialogs dialogs_;
    DesktopClipboard clipboard_;
    WindowFolderChooser folders_;
    ModelSetupController setup_;
    std::shared_ptr<RecorderViewModel> model_;
    QuitCoordinator quit_;
    std::unique_ptr<AppShell> shell_;
};

}  // namespace varnelo
