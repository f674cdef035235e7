/*
 * Tests AppShell, which puts up the main window, the settings window and optionally a tray icon
 * over a RecorderHarness, and runs a startup task whenever the main window is shown. Shell builds
 * the harness, the model setup controller and the quit coordinator, seeds the data folder if
 * asked, then makes the shell; start() shows the window and drives the manual executor until
 * startupFinished fires. The tests check titles, sizes and menus, the order of sheet, recovery and
 * source listing at startup, where menu commands lead, and how closing behaves with and without a
 * tray.
 */
#include "VarneloApp/ui/shell/AppShell.hpp"
#include "VarneloApp/ui/shell/MainWindow.hpp"
#include "VarneloApp/ui/parts/MeetingEmptyState.hpp"
#include "VarneloApp/ui/parts/MeetingSettingsButton.hpp"
#include "VarneloApp/ui/shell/MeetingTrayIcon.hpp"
#include "VarneloApp/ui/shell/ModelSetupView.hpp"
#include "VarneloApp/ui/settings/SettingsWindow.hpp"
#include "VarneloApp/processing/ModelSetupController.hpp"
#include "VarneloApp/viewmodel/shell/QuitCoordinator.hpp"

#include "support/app/RecorderHarness.hpp"
#include "VarneloApp/viewmodel/shell/ScriptedQuitQuestions.hpp"
#include "support/SampleChunks.hpp"
#include "support/modelhub/SmallModelHub.hpp"
#include "support/widgets/WidgetTesting.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varnelo {
namespace {

using test::application;

// The app's windows over a recorder with fakes at its ports, on the manual executor.
struct Shell {
    // `seed` writes into the data folder before the recorder opens it.
    explicit Shell(bool withTray = false, const std::function<void(const std::filesystem::path&)>& seed = {})
        : setup(harness.main, harness.models, test::shippedModelManifest()) {
        // The Qt application must exist before any widget, and the seed must run before make() so
        // the recorder opens a folder that already holds its files.
        application();
        if (seed) seed(harness.dataFolder());
        harness.make();
        shell = std::make_unique<AppShell>(harness.shared(), setup, quit, withTray);
    }
    ~Shell() { shell.reset(); }

    // Shows the main window and lets the start task run through.
    void start() {
        QSignalSpy finished(shell.get(), &AppShell::startupFinished);
        shell->show();
        // Showing is immediate, but the startup work runs on the harness executor, so that is
        // driven until the signal has come once.
        ASSERT_TRUE(harness.runUntil([&] { return finished.count() == 1; }));
    }

    // Declared before setup and quit, which both take harness.main, so it is constructed first.
    test::RecorderHarness harness;
    ModelSetupController setup;
    test::ScriptedQuitQuestions questions;
    QuitCoordinator quit{harness.main, questions};
    std::unique_ptr<AppShell> shell;
};

// Renders a menu as lines: "---" for a separator, else the text, the shortcut in brackets and
// "(aus)" when disabled, e.g. "Beenden [Ctrl+Q]" or "Bereit(aus)".
std::vector<std::string> menuLines(const QMenu& menu) {
    std::vector<std::string> lines;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines.push_back("---");
            continue;
        }
        std::string line = action->text().toStdString();
        if (!action->shortcut().isEmpty()) line += " [" + action->shortcut().toString().toStdString() + "]";
        if (!action->isEnabled()) line += "(aus)";
        lines.push_back(line);
    }
    return lines;
}

TEST(AppShell, TheMainWindowOpensWithItsTitleSizeMenusAndPlaceholder) {
    Shell app;
    app.start();
    MainWindow& window = app.shell->mainWindow();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tessivo"));
    EXPECT_EQ(window.objectName(), QStringLiteral("main"));
    EXPECT_EQ(window.minimumSize(), MainWindow::smallestSize);
    EXPECT_EQ(window.size(), MainWindow::initialSize);

    const auto menus = window.menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("Tessivo"));
    EXPECT_EQ(menuLines(*menus[0]->menu()),
              (std::vector<std::string>{"Einstellungen … [Ctrl+,]", "Lokale Modelle …", "---", "Beenden [Ctrl+Q]"}));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("Datei"));
    EXPECT_EQ(menuLines(*menus[1]->menu()), (std::vector<std::string>{"Neues Meeting [Ctrl+N]"}));
    // "Darstellung" holds what the workspace offers for its display: nothing yet.
    EXPECT_EQ(menus[2]->text(), QStringLiteral("Darstellung"));
    EXPECT_FALSE(menus[2]->isVisible());

    // Until the workspace is set, a placeholder fills the window below the banner.
    EXPECT_NE(window.workspace()->findChild<MeetingEmptyState*>(), nullptr);
    auto* workspace = new QLabel(QStringLiteral("Arbeitsbereich"));
    auto* sidebar = new QAction(QStringLiteral("Seitenleiste anzeigen"), workspace);
    sidebar->setShortcut(QKeySequence(Qt::Key_F9));
    workspace->addAction(sidebar);
    // Setting a workspace replaces the placeholder and lists its actions, here the F9 one, in
    // "Darstellung", which then shows.
    window.setWorkspace(workspace);
    EXPECT_EQ(window.workspace(), workspace);
    EXPECT_TRUE(workspace->isVisible());
    EXPECT_TRUE(menus[2]->isVisible());
    EXPECT_EQ(menuLines(*menus[2]->menu()), (std::vector<std::string>{"Seitenleiste anzeigen [F9]"}));

    SettingsWindow& settings = app.shell->settingsWindow();
    EXPECT_EQ(settings.windowTitle(), QStringLiteral("Einstellungen"));
    EXPECT_EQ(settings.size(), SettingsWindow::fixedSize);
    // The settings window exists from the start but stays hidden, at its fixed size.
    EXPECT_FALSE(settings.isVisible());
}

TEST(AppShell, TheStartTaskOpensTheSheetThenRecoversThenListsTheSources) {
    // An unfinished recording left one chunk behind.
    Shell app(false, [](const std::filesystem::path& data) {
        const Uuid session = Uuid::random();
        DurableChunkStore store(data / "Meetings");
        store.createSession(MeetingSession(session, "Liegengeblieben", "firefox-esr", std::nullopt, true));
        const AudioChunk chunk = test::sampleChunk(session, 0);
        store.commit(chunk, test::samplesOf(chunk));
    });
    RecorderViewModel& model = app.harness.model();

    std::vector<std::string> order;
    // Both observers append only when the step changes, so repeated notifications add no lines;
    // the sources entry records whether recovery had already counted the chunk.
    auto sheet = app.setup.observe([&] {
        if (app.setup.state().isPresented && (order.empty() || order.back() != "sheet")) order.push_back("sheet");
    });
    auto sources = model.observe(RecorderChange::sources, [&] {
        if (model.sources().sourcesLoaded() && (order.empty() || order.back() != "sources")) {
            order.push_back(model.recovery().recoveredChunks() == 1 ? "sources after recovery"
                                                                    : "sources before recovery");
        }
    });
    app.start();
    EXPECT_EQ(order, (std::vector<std::string>{"sheet", "sources after recovery"}));
    // Listing the sources asked the microphones once.
    EXPECT_EQ(app.harness.microphones.requests, 1);
    EXPECT_TRUE(app.shell->mainWindow().findChild<ModelSetupView*>()->isVisible());

    // Closed and opened again: the sources are listed again, the recovery is not repeated.
    app.setup.setPresented(false);
    app.shell->mainWindow().hide();
    app.start();
    EXPECT_EQ(app.harness.microphones.requests, 2);
    EXPECT_EQ(model.recovery().recoveredChunks(), 1);
}

TEST(AppShell, WithTheModelsInPlaceNoSheetOpensAndTheModelsCommandOpensIt) {
    test::SmallModelHub hub;
    application();
    test::RecorderHarness harness;
    harness.make();
    ModelSetupController setup(harness.main, hub.folder() / "Models", hub.manifest(), hub.settings());
    test::ScriptedQuitQuestions questions;
    QuitCoordinator quit(harness.main, questions);
    AppShell shell(harness.shared(), setup, quit, false);
    QSignalSpy finished(&shell, &AppShell::startupFinished);
    shell.show();
    ASSERT_TRUE(harness.runUntil([&] { return finished.count() == 1; }));
    // Not installed yet: the sheet is open. Once the installation completed, the ready hook
    // raised the revision by one.
    ASSERT_TRUE(setup.state().isPresented);
    const auto revision = harness.model().inference().revision();
    setup.start();
    // Installation runs through the executor, so it is driven for up to 60 seconds until it stops
    // running.
    ASSERT_TRUE(harness.runUntil([&] { return !setup.state().isRunning; }, std::chrono::seconds(60)));
    ASSERT_TRUE(setup.state().ready());
    EXPECT_EQ(harness.model().inference().revision(), revision + 1);

    setup.setPresented(false);
    shell.mainWindow().hide();
    QSignalSpy again(&shell, &AppShell::startupFinished);
    shell.show();
    ASSERT_TRUE(harness.runUntil([&] { return again.count() == 1; }));
    // With the models ready, showing the window again finishes startup without presenting the
    // sheet; only the local models command presents it.
    EXPECT_FALSE(setup.state().isPresented);
    shell.mainWindow().localModelsAction()->trigger();
    EXPECT_TRUE(setup.state().isPresented);
}

TEST(AppShell, MenuCommandsReachTheirTargets) {
    Shell app;
    app.start();
    MainWindow& window = app.shell->mainWindow();
    app.setup.setPresented(false);

    QSignalSpy newMeeting(&window, &MainWindow::newMeetingRequested);
    window.newMeetingAction()->trigger();
    window.newMeetingAction()->trigger();
    // Each trigger emits its own signal; two in a row are not merged.
    EXPECT_EQ(newMeeting.count(), 2);

    window.showSettingsAction()->trigger();
    EXPECT_TRUE(app.shell->settingsWindow().isVisible());
    app.shell->settingsWindow().hide();
    // The gear button anywhere in the window opens the same settings window.
    auto* gear = new MeetingSettingsButton;
    window.setWorkspace(gear);
    EXPECT_EQ(gear->toolTip(), QStringLiteral("Einstellungen"));
    QTest::mouseClick(gear, Qt::LeftButton);
    EXPECT_TRUE(app.shell->settingsWindow().isVisible());

    QSignalSpy quit(app.shell.get(), &AppShell::quitDecided);
    // Quitting is only announced through quitDecided; the test checks the signal, not an exit.
    window.quitAction()->trigger();
    EXPECT_EQ(quit.count(), 1);
}

TEST(AppShell, WithoutATrayClosingTheMainWindowIsAQuitRequest) {
    Shell app;
    app.start();
    QSignalSpy quit(app.shell.get(), &AppShell::quitDecided);
    app.shell->mainWindow().close();
    // Closing becomes one quit request, and the window stays visible, so the close itself is not
    // carried out.
    EXPECT_EQ(quit.count(), 1);
    EXPECT_TRUE(app.shell->mainWindow().isVisible());
}

TEST(AppShell, WithATrayClosingHidesTheWindowAndTheTrayBringsItBack) {
    Shell app(true);
    app.start();
    ASSERT_NE(app.shell->tray(), nullptr);
    QSignalSpy quit(app.shell.get(), &AppShell::quitDecided);
    app.shell->mainWindow().close();
    // With a tray, closing only hides the window and asks for no quit.
    EXPECT_EQ(quit.count(), 0);
    EXPECT_FALSE(app.shell->mainWindow().isVisible());

    QMenu& menu = app.shell->tray()->menu();
    // The tray menu starts with a disabled status entry, then the open-window entry, a separator
    // and quit.
    EXPECT_EQ(menuLines(menu), (std::vector<std::string>{"Bereit(aus)", "Fenster öffnen", "---", "Beenden"}));
    QSignalSpy appeared(app.shell.get(), &AppShell::startupFinished);
    // Opening from the tray shows the window and runs the startup task again, which the spy waits
    // for.
    menu.actions()[1]->trigger();
    EXPECT_TRUE(app.shell->mainWindow().isVisible());
    ASSERT_TRUE(app.harness.runUntil([&] { return appeared.count() == 1; }));
    // The last tray entry quits, emitting quitDecided once.
    menu.actions().back()->trigger();
    EXPECT_EQ(quit.count(), 1);
}

}  // namespace
}  // namespace varnelo
