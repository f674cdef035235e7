/*
 * Lays out the main window as a vertical stack in the central widget: the model set-up banner, any
 * added banners, then the workspace with stretch. It builds the app's menus and turns their
 * actions and close attempts into signals without acting on them itself. It starts with a
 * placeholder workspace, which setWorkspace later replaces; the "Darstellung" menu is refilled
 * from each workspace's actions.
 */
#include "VarneloApp/ui/shell/MainWindow.hpp"

#include "VarneloApp/processing/ModelSetupController.hpp"
#include "VarneloApp/ui/parts/MeetingEmptyState.hpp"
#include "VarneloApp/ui/parts/MeetingSettingsButton.hpp"
#include "VarneloApp/ui/shell/ModelSetupBanner.hpp"
#include "VarneloApp/ui/shell/ModelSetupView.hpp"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace varnelo {

MainWindow::MainWindow(ModelSetupController& setup, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QLatin1String(identifier));
    setWindowTitle(QStringLiteral("Tessivo"));
    setMinimumSize(smallestSize);
    resize(initialSize);

    auto* central = new QWidget(this);
    // Stack order: set-up banner at index 0, added banners, then the workspace last.
    content_ = new QVBoxLayout(central);
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(0);
    content_->addWidget(new ModelSetupBanner(setup, central));
    setCentralWidget(central);
    // Until the workspace is set: a calm placeholder, centred.
    auto* placeholder = new QWidget(central);
    auto* centred = new QVBoxLayout(placeholder);
    centred->addStretch(1);
    centred->addWidget(new MeetingEmptyState(
        QStringLiteral("Tessivo"), Symbol::waveform,
        QStringLiteral("Meetings werden lokal auf diesem Computer aufgenommen und verarbeitet."), placeholder));
    centred->addStretch(1);

    // The sheet over this window: it shows itself while the set-up controller asks for it.
    new ModelSetupView(setup, this);
    // Menus must exist before setWorkspace, which fills and hides view_ by dereferencing it.
    buildMenus(setup);
    setWorkspace(placeholder);
}

void MainWindow::setWorkspace(QWidget* workspace) {
    if (workspace_ != nullptr) {
        // The old workspace is detached and deleted later, so a call from inside it can still
        // return.
        content_->removeWidget(workspace_);
        workspace_->deleteLater();
    }
    workspace_ = workspace;
    // The display menu shows only the actions of the current workspace, and is hidden when that
    // workspace has none.
    view_->clear();
    view_->addActions(workspace->actions());
    view_->menuAction()->setVisible(!view_->isEmpty());
    workspace->setParent(centralWidget());
    // Stretch 1 gives the workspace all spare height below the banners.
    content_->addWidget(workspace, 1);
    workspace->show();
}

void MainWindow::addBanner(QWidget* banner) {
    banner->setParent(centralWidget());
    // Inserting at the workspace's index puts the new banner directly above it and below any
    // earlier banners.
    content_->insertWidget(content_->indexOf(workspace_), banner);
}

void MainWindow::buildMenus(ModelSetupController& setup) {
    QMenu* app = menuBar()->addMenu(QStringLiteral("Tessivo"));
    showSettings_ = app->addAction(QStringLiteral("Einstellungen …"));
    // The gear buttons of the windows trigger this command by its name.
    showSettings_->setObjectName(QLatin1String(MeetingSettingsButton::actionName));
    showSettings_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // Qt's menu roles let the platform move these into its own application menu, such as on macOS.
    showSettings_->setMenuRole(QAction::PreferencesRole);
    localModels_ = app->addAction(QStringLiteral("Lokale Modelle …"));
    app->addSeparator();
    quit_ = app->addAction(QStringLiteral("Beenden"));
    quit_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit_->setMenuRole(QAction::QuitRole);

    QMenu* file = menuBar()->addMenu(QStringLiteral("Datei"));
    newMeeting_ = file->addAction(QStringLiteral("Neues Meeting"));
    newMeeting_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));

    view_ = menuBar()->addMenu(QStringLiteral("Darstellung"));

    connect(showSettings_, &QAction::triggered, this, &MainWindow::settingsRequested);
    // Local models opens the set-up sheet through the controller; the sheet shows itself while the
    // controller asks for it.
    connect(localModels_, &QAction::triggered, this, [&setup] { setup.setPresented(true); });
    connect(quit_, &QAction::triggered, this, &MainWindow::quitRequested);
    connect(newMeeting_, &QAction::triggered, this, &MainWindow::newMeetingRequested);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Restoring a minimised window is not a new appearance of its content.
    if (!event->spontaneous()) Q_EMIT appeared();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The close is always refused here; AppShell decides whether to hide the window or to quit.
    event->ignore();
    Q_EMIT closeRequested();
}

}  // namespace varnelo
