#include "Tessivo/TessivoApplication.hpp"

#include "VarneloApp/capture/CaptureService.hpp"
#include "VarneloApp/processing/ModelLocations.hpp"
#include "VarneloApp/ui/settings/AppSettingsPage.hpp"
#include "VarneloApp/ui/shell/MainWindow.hpp"
#include "VarneloApp/ui/settings/SettingsWindow.hpp"
#include "VarneloApp/ui/workspace/WorkspaceView.hpp"
#include "VarneloApp/viewmodel/shell/AppearanceChoice.hpp"

#include <QApplication>
#include <QSessionManager>
#include <QSystemTrayIcon>

#include <chrono>
#include <csignal>

#include <sys/stat.h>

namespace varnelo {
namespace {

// Edited meeting details are saved this long after their first unsaved change.
constexpr auto detailAutosaveDelay = std::chrono::seconds(60);

}  // namespace

void TessivoApplication::prepareProcess() {
    ::umask(077);
    std::signal(SIGPIPE, SIG_IGN);
    QApplication::setOrganizationName(QStringLiteral("Varnelo"));
    QApplication::setApplicationName(QStringLiteral("Tessivo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tessivo"));
    QApplication::setDesktopFileName(QStringLiteral("tessivo"));
}

TessivoApplication::TessivoApplication(QApplication& application)
    : application_(application),
      appearance_(preferences_, [this] { return desktopScheme_.preferred(); }),
      capture_(main_),
      microphones_(capture_),
      setup_(main_, ModelLocations::modelsDirectory(), ModelLocations::bundledManifest()),
      model_(RecorderViewModel::make(ports(), std::nullopt, nullptr, detailAutosaveDelay)),
      quit_(main_, dialogs_) {
    // With no tray, every action stays in the main window, and closing it quits.
    application_.setQuitOnLastWindowClosed(false);
    appearance_.apply();
    QObject::connect(&preferences_, &SettingsPreferences::changed, [this](const QString& key) {
        if (key == QLatin1String(AppearanceChoice::key)) appearance_.apply();
    });
    QObject::connect(&desktopScheme_, &DesktopColorScheme::changed, [this] { appearance_.apply(); });
    shell_ = std::make_unique<AppShell>(model_, setup_, quit_, QSystemTrayIcon::isSystemTrayAvailable());
    auto* workspace = new WorkspaceView(*model_, MeetingViewServices{main_, dialogs_, clipboard_, transcriptDisplay_});
    shell_->mainWindow().setWorkspace(workspace);
    QObject::connect(&shell_->mainWindow(), &MainWindow::newMeetingRequested, workspace, &WorkspaceView::newMeeting);
    dialogs_.setWindow(&shell_->mainWindow());
    SettingsWindow& settings = shell_->settingsWindow();
    folders_.setWindow(&settings);
    settings.setContent(new AppSettingsPage(*model_, preferences_, transcriptDisplay_, folders_, fileManager_));
    connectQuitSources();
}

TessivoApplication::~TessivoApplication() = default;

RecorderViewModel::Ports TessivoApplication::ports() {
    return RecorderViewModel::Ports{
        .main = main_,
        .makeCapture =
            [this](const DurableChunkStore& store, SQLiteJobStore& database, const MeetingSession& session,
                   PreviewCapture::EventHandler onEvent) -> std::shared_ptr<RecordingCapture> {
            return CaptureService::recording(capture_, store, database, session, std::move(onEvent));
        },
        .listApplications =
            [this](RecorderViewModel::ApplicationsHandler done) { CaptureService::applications(capture_, std::move(done)); },
        .microphones = microphones_,
        .previewCaptures = AudioPreviewController::serviceCaptures(capture_),
        .preferences = preferences_,
        .trash = trash_,
        .shell = fileManager_,
        .dialogs = dialogs_,
        .models = ModelLocations::modelsDirectory(),
        .workers = ModelLocations::programFolder().value_or(""),
    };
}

void TessivoApplication::connectQuitSources() {
    // exit, not quit: quit first offers every window a close, which the main window answers
    // with a new quit request.
    QObject::connect(shell_.get(), &AppShell::quitDecided, &application_, [] { QCoreApplication::exit(0); },
                     Qt::QueuedConnection);
    QObject::connect(&signals_, &TerminationSignals::received, [this](int) { shell_->insistOnQuit(); });
    // A logout asks first: when the recording must be sealed before the app can go, the logout
    // is cancelled (where the session manager lets the app ask) while the quit goes on.
    QObject::connect(&application_, &QGuiApplication::commitDataRequest, [this](QSessionManager& manager) {
        if (shell_->requestQuit() == QuitReply::now || !manager.allowsInteraction()) return;
        manager.cancel();
        manager.release();
    });
    QObject::connect(&application_, &QCoreApplication::aboutToQuit, [this] { quit_.terminating(); });
}

int TessivoApplication::run() {
    shell_->show();
    // Only now: a quit decided before the event loop runs would be lost.
    signals_.listen();
    return QApplication::exec();
}

}  // namespace varnelo
