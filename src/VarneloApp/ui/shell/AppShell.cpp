/*
 * Owns the main window, the settings window and the optional tray icon, and connects their
 * requests to the recorder model. Menu, tray and window-close quit requests go through requestQuit
 * to the QuitCoordinator, which answers now or later; quitDecided follows either way. Each time
 * the main window's content appears, the coordinator is attached to the model and AppStartup is
 * run, and startupFinished is emitted when it reports back.
 */
#include "VarneloApp/ui/shell/AppShell.hpp"

#include "VarneloApp/ui/shell/MainWindow.hpp"
#include "VarneloApp/ui/shell/MeetingTrayIcon.hpp"
#include "VarneloApp/ui/settings/SettingsWindow.hpp"
#include "VarneloApp/ui/shell/StartupFailureBanner.hpp"
#include "VarneloApp/ui/parts/SymbolImage.hpp"
#include "VarneloApp/viewmodel/shell/AppStartup.hpp"
#include "VarneloApp/viewmodel/shell/QuitCoordinator.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include <QPointer>

namespace varnelo {

// The windows have no Qt parent; the unique_ptr members own them and destroy them with the shell.
AppShell::AppShell(std::shared_ptr<RecorderViewModel> model, ModelSetupController& setup, QuitCoordinator& quit,
                   bool withTray, QObject* parent)
    : QObject(parent),
      model_(std::move(model)),
      setup_(setup),
      quit_(quit),
      mainWindow_(std::make_unique<MainWindow>(setup)),
      settingsWindow_(std::make_unique<SettingsWindow>()) {
    // The failure banner is inserted above the workspace, below the set-up banner.
    mainWindow_->addBanner(new StartupFailureBanner(*model_));
    mainWindow_->setWindowIcon(SymbolImage::applicationIcon());
    settingsWindow_->setWindowIcon(SymbolImage::applicationIcon());
    connect(mainWindow_.get(), &MainWindow::appeared, this, &AppShell::appeared);
    connect(mainWindow_.get(), &MainWindow::closeRequested, this, &AppShell::closeRequested);
    connect(mainWindow_.get(), &MainWindow::quitRequested, this, &AppShell::requestQuit);
    // A settings request from the main window shows the settings window or brings it to the front.
    connect(mainWindow_.get(), &MainWindow::settingsRequested, settingsWindow_.get(), &SettingsWindow::present);
    if (withTray) {
        // Tray menu choices are routed through perform, like the window's own commands.
        tray_ = std::make_unique<MeetingTrayIcon>(*model_, [this](MeetingMenu::Action action) { perform(action); });
    }
}

// Defined here so the owned window and tray types are complete where they are destroyed.
AppShell::~AppShell() = default;

void AppShell::show() {
    mainWindow_->show();
}

void AppShell::openMainWindow() {
    mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

QuitCoordinator::Answer AppShell::quitAnswer() {
    // The answer may arrive after the shell is gone, so QPointer guards the emit; a refusal emits
    // nothing.
    return [self = QPointer<AppShell>(this)](bool quit) {
        if (quit && self != nullptr) Q_EMIT self->quitDecided();
    };
}

QuitReply AppShell::requestQuit() {
    const QuitReply reply = quit_.request(quitAnswer());
    // An immediate yes is signalled here; any later decision arrives through the answer.
    if (reply == QuitReply::now) Q_EMIT quitDecided();
    return reply;
}

QuitReply AppShell::insistOnQuit() {
    const QuitReply reply = quit_.insist(quitAnswer());
    if (reply == QuitReply::now) Q_EMIT quitDecided();
    return reply;
}

void AppShell::appeared() {
    // Runs on every appearance, not only the first.
    quit_.attach(model_);
    const QPointer<AppShell> self(this);
    // The callback may run after the shell is destroyed, so it checks the guard before emitting.
    AppStartup::run(model_, setup_, [self] {
        if (self != nullptr) Q_EMIT self->startupFinished();
    });
}

void AppShell::closeRequested() {
    // With a tray the app lives on there; without one, closing the window is quitting.
    if (tray_ != nullptr) mainWindow_->hide();
    else requestQuit();
}

void AppShell::perform(MeetingMenu::Action action) {
    switch (action) {
        // Each action forwards to the window or the recording model; none does nothing.
        case MeetingMenu::Action::none: return;
        case MeetingMenu::Action::openWindow: return openMainWindow();
        case MeetingMenu::Action::cancelStart: return model_->recording().cancelStart();
        case MeetingMenu::Action::togglePause: return model_->recording().togglePause();
        case MeetingMenu::Action::stop: return model_->recording().stop();
        // The reply is dropped here; a later answer still emits quitDecided.
        case MeetingMenu::Action::quit: requestQuit(); return;
    }
}

}  // namespace varnelo
