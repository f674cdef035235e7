#include "MeetingCore/DataDirectoryPreference.hpp"
#include "MeetingCore/WorkerLock.hpp"
#include "VarneloApp/processing/ModelSetupController.hpp"
#include "VarneloApp/ui/settings/AppSettingsPage.hpp"
#include "VarneloApp/ui/shell/AppShell.hpp"
#include "VarneloApp/ui/shell/MainWindow.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/settings/SettingsWindow.hpp"
#include "VarneloApp/ui/shell/StartupFailureBanner.hpp"
#include "VarneloApp/ui/workspace/WorkspaceView.hpp"
#include "VarneloApp/viewmodel/shell/QuitCoordinator.hpp"

#include "support/app/RecorderHarness.hpp"
#include "support/app/RecordingClipboard.hpp"
#include "support/app/ScriptedFolderChooser.hpp"
#include "support/app/ScriptedMeetingQuestions.hpp"
#include "VarneloApp/viewmodel/shell/ScriptedQuitQuestions.hpp"
#include "support/FileTree.hpp"
#include "support/modelhub/SmallModelHub.hpp"
#include "support/widgets/WidgetTesting.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace varnelo {
namespace {

using test::application;
using test::nameOf;

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The system's texts in German where the machine has them (glibc honours LANGUAGE in any
// locale but plain "C"), as for a German user.
class GermanSystemTexts {
public:
    GermanSystemTexts() : previous_(std::setlocale(LC_MESSAGES, nullptr)) { std::setlocale(LC_MESSAGES, "C.UTF-8"); }
    ~GermanSystemTexts() { std::setlocale(LC_MESSAGES, previous_.c_str()); }

private:
    test::ScopedEnvironmentVariable language_{"LANGUAGE", "de"};
    std::string previous_;
};

// The whole app as the program builds it — main window with its banners, workspace and
// settings window — over a recorder with fakes at its ports, on a fresh home of its own.
struct App {
    explicit App(test::RecorderHarness& harness)
        : harness(harness), setup(harness.main, harness.models, test::shippedModelManifest()) {
        application();
        harness.make(std::nullopt);
        shell = std::make_unique<AppShell>(harness.shared(), setup, quit, false);
        workspace = new WorkspaceView(harness.model(),
                                      MeetingViewServices{harness.main, meetingQuestions, clipboard, harness.transcriptDisplay});
        shell->mainWindow().setWorkspace(workspace);
        settings = new AppSettingsPage(harness.model(), harness.preferences, harness.transcriptDisplay, folders, harness.shell);
        shell->settingsWindow().setContent(settings);
    }
    ~App() { shell.reset(); }

    // Shows the main window and lets the start task (recovery, then the first listing of the
    // sources) run through.
    void start() {
        QSignalSpy finished(shell.get(), &AppShell::startupFinished);
        shell->show();
        ASSERT_TRUE(harness.runUntil([&] { return finished.count() == 1; }));
        setup.setPresented(false);
        test::settle(harness.main);
    }

    StartupFailureBanner* banner() const { return shell->mainWindow().findChild<StartupFailureBanner*>(); }

    test::RecorderHarness& harness;
    ModelSetupController setup;
    test::ScriptedQuitQuestions questions;
    QuitCoordinator quit{harness.main, questions};
    test::ScriptedFolderChooser folders;
    test::ScriptedMeetingQuestions meetingQuestions;
    test::RecordingClipboard clipboard;
    std::unique_ptr<AppShell> shell;
    WorkspaceView* workspace = nullptr;
    AppSettingsPage* settings = nullptr;
};

// Whether a screen reader finds a shown element named `name` under `root`.
bool readerFinds(QAccessibleInterface* root, const QString& name) {
    if (root == nullptr || root->state().invisible) return false;
    if (root->text(QAccessible::Name) == name) return true;
    for (int child = 0; child < root->childCount(); ++child) {
        if (readerFinds(root->child(child), name)) return true;
    }
    return false;
}

// Texts of the libraries under the app (the JSON coder, SQLite, the C++ file system library)
// and the system's English error texts: none of them may be what the user reads.
const char* const englishPhrases[] = {
    "json.exception", "parse error", "syntax error", "unexpected", "attempting to parse",
    "unable to open", "file is not a database", "database disk image", "filesystem error", "cannot create",
    "File exists", "No such file", "Not a directory", "Is a directory", "Permission denied",
    "Read-only file system", "File name too long", "No space left",
};

// The message without the system's reason at its end, which may come in the machine's
// language when it has no German texts.
std::string withoutSystemReason(const std::string& message) {
    for (const int error : {EEXIST, ENOENT, ENOTDIR, EISDIR, EACCES, EROFS, ENAMETOOLONG, ENOSPC}) {
        const std::string reason = std::string(": ") + std::strerror(error);
        if (message.ends_with(reason)) return message.substr(0, message.size() - reason.size());
    }
    return message;
}

struct Case {
    const char* name;
    // Damages the home before the app starts; gives the files whose bytes must stay.
    std::function<std::vector<std::filesystem::path>(test::RecorderHarness&)> prepare;
    // How the shown text begins (the prefix and the German reason).
    std::string shown;
};

std::filesystem::path defaultFolder(const test::RecorderHarness& harness) {
    return harness.temp / "home/.local/share/Varnelo";
}

// An existing data folder whose "library.json" holds `content`.
Case damagedLibrary(const char* name, std::string content, std::string reason) {
    return {name,
            [content](test::RecorderHarness& harness) {
                const auto file = defaultFolder(harness) / "library.json";
                writeText(file, content);
                return std::vector<std::filesystem::path>{file};
            },
            "Meeting-Bibliothek konnte nicht geladen werden: " + reason};
}

// The saved choice of a folder made by `make`.
Case chosenFolder(const char* name, std::function<std::filesystem::path(test::RecorderHarness&)> make,
                  std::string reason) {
    return {name,
            [make](test::RecorderHarness& harness) {
                const auto folder = make(harness);
                harness.preferences.setString(DataDirectoryPreference::key, folder.string());
                return std::vector<std::filesystem::path>{};
            },
            "Lokaler Speicher konnte nicht geöffnet werden: " + reason};
}

const std::string unreadableJson = "JSON-Daten konnten nicht gelesen werden: Der Wert ist kein gültiges JSON (";
const std::string unreachable =
    "Der gewählte Datenordner ist nicht erreichbar. Bitte das Laufwerk verbinden oder in den Einstellungen einen "
    "anderen Ordner wählen.";

std::vector<Case> cases() {
    return {
        damagedLibrary("not JSON", "Das ist keine Bibliothek.", unreadableJson + "Zeile 1, Spalte 1)."),
        damagedLibrary("truncated mid-entry", "{\"version\":1,\"projects\":[],\n\"meetings\":[{\"id\":\"6F1",
                       unreadableJson + "vorzeitig zu Ende in Zeile 2, Spalte 23)."),
        damagedLibrary("empty", "", unreadableJson + "leer)."),
        damagedLibrary("meetings not a list", R"({"version":1,"projects":[],"meetings":{}})",
                       "JSON-Daten konnten nicht gelesen werden: „meetings“"),
        damagedLibrary("unknown version", R"({"version":7,"projects":[],"meetings":[]})",
                       "Unbekannte Bibliotheksversion."),
        {"default folder is a file",
         [](test::RecorderHarness& harness) {
             writeText(defaultFolder(harness), "kein Ordner");
             return std::vector<std::filesystem::path>{defaultFolder(harness)};
         },
         "Lokaler Speicher konnte nicht geöffnet werden: "},
        chosenFolder("chosen folder is a file",
                     [](test::RecorderHarness& harness) {
                         writeText(harness.temp / "Notiz.txt", "kein Ordner");
                         return harness.temp / "Notiz.txt";
                     },
                     unreachable),
        chosenFolder("chosen folder is missing", [](test::RecorderHarness& harness) { return harness.temp / "USB/Varnelo"; },
                     unreachable),
        chosenFolder("chosen folder is foreign",
                     [](test::RecorderHarness& harness) {
                         writeText(harness.temp / "Dokumente/Brief.txt", "Hallo");
                         return harness.temp / "Dokumente";
                     },
                     "Bitte einen leeren Ordner oder einen vorhandenen Tessivo-Datenordner wählen."),
        chosenFolder("chosen folder of 4,000 characters",
                     [](test::RecorderHarness& harness) {
                         std::filesystem::path folder = harness.temp.path();
                         while (folder.native().size() < 4000) folder /= std::string(200, 'v');
                         std::filesystem::create_directories(folder);
                         return folder;
                     },
                     "Der Pfad des Datenordners ist zu lang. Bitte in den Einstellungen einen Ordner mit kürzerem "
                     "Pfad wählen."),
        {"Meetings is a file",
         [](test::RecorderHarness& harness) {
             const auto file = defaultFolder(harness) / "Meetings";
             writeText(file, "kein Ordner");
             return std::vector<std::filesystem::path>{file};
         },
         "Lokaler Speicher konnte nicht geöffnet werden: "},
        {"job database is garbage",
         [](test::RecorderHarness& harness) {
             const auto file = defaultFolder(harness) / "varnelo.sqlite";
             writeText(file, std::string(4096, 'x'));
             return std::vector<std::filesystem::path>{file};
         },
         "Lokaler Speicher konnte nicht geöffnet werden: Die Datenbankdatei ist beschädigt oder keine Datenbank."},
        // Root may write anywhere: a folder in the place of the lock file stands in for a
        // folder the user cannot write.
        {"data folder not writable",
         [](test::RecorderHarness& harness) {
             std::filesystem::create_directories(defaultFolder(harness) / "application.lock");
             return std::vector<std::filesystem::path>{};
         },
         "Lokaler Speicher konnte nicht geöffnet werden: Der Datenordner ist nicht beschreibbar: "},
    };
}

TEST(StartupFailure, StaysInSightInGermanReachesScreenReadersAndLeadsToAFolderThatOpens) {
    const GermanSystemTexts german;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        test::RecorderHarness harness;
        const std::vector<std::filesystem::path> damaged = c.prepare(harness);
        std::map<std::filesystem::path, std::string> bytes;
        for (const auto& file : damaged) bytes[file] = test::fileContent(file);
        App app(harness);
        app.start();
        RecorderViewModel& model = harness.model();

        // The failure is the app's state, not a passing message: the first listing of the
        // sources cleared the error message, and a later action's message replaces it again.
        ASSERT_TRUE(model.startupFailure().has_value());
        const std::string failure = *model.startupFailure();
        EXPECT_TRUE(failure.starts_with(c.shown)) << failure;
        EXPECT_FALSE(harness.edit(Uuid::random(), [](MeetingEntry&) {}));
        test::settle(harness.main);
        EXPECT_EQ(model.startupFailure(), failure);

        // Seen without scrolling in the window as it opens, above every screen of the
        // workspace, and found by a screen reader with what to do about it.
        StartupFailureBanner* banner = app.banner();
        ASSERT_NE(banner, nullptr);
        EXPECT_TRUE(banner->isVisible());
        EXPECT_EQ(banner->failure()->text().toStdString(), failure);
        const QRect onWindow(banner->mapTo(&app.shell->mainWindow(), QPoint(0, 0)), banner->size());
        EXPECT_LE(onWindow.bottom(), MainWindow::initialSize.height() / 2) << "banner ends at " << onWindow.bottom();
        EXPECT_TRUE(banner->failure()->isVisible());
        EXPECT_GE(banner->failure()->height(), banner->failure()->heightForWidth(banner->failure()->width()));
        EXPECT_TRUE(readerFinds(QAccessible::queryAccessibleInterface(&app.shell->mainWindow()),
                                QString::fromStdString(failure)));

        // German, with at most the system's own reason after it.
        const std::string german = withoutSystemReason(failure);
        for (const char* phrase : englishPhrases) EXPECT_EQ(german.find(phrase), std::string::npos) << failure;

        // Nothing the user had was touched.
        for (const auto& [file, content] : bytes) EXPECT_EQ(test::fileContent(file), content) << file;

        // The way out: one click to the settings, a fresh folder there, and the next start
        // opens it.
        QTest::mouseClick(banner->settingsButton(), Qt::LeftButton);
        EXPECT_TRUE(app.shell->settingsWindow().isVisible());
        const auto fresh = harness.temp / "Neu";
        std::filesystem::create_directories(fresh);
        app.folders.chosenFolder = fresh;
        QTest::mouseClick(app.settings->chooseFolderButton(), Qt::LeftButton);
        test::settle(harness.main);
        EXPECT_EQ(DataDirectoryPreference::selectedRoot(harness.preferences), fresh);
        app.shell.reset();
        harness.release();
        App restarted(harness);
        restarted.start();
        EXPECT_EQ(harness.model().root(), fresh);
        EXPECT_EQ(harness.model().startupFailure(), std::nullopt);
        EXPECT_TRUE(harness.model().store() && harness.model().database() && harness.model().library());
        EXPECT_FALSE(restarted.banner()->isVisible());
        for (const auto& [file, content] : bytes) EXPECT_EQ(test::fileContent(file), content) << file;
    }
}

TEST(StartupFailure, ASecondAppOnTheSameFolderSaysSoAboveTheEmptyLibrary) {
    test::RecorderHarness harness;
    std::filesystem::create_directories(defaultFolder(harness));
    const WorkerLock otherApp(defaultFolder(harness), WorkerLock::Purpose::application);
    App app(harness);
    app.start();
    EXPECT_EQ(harness.model().startupFailure(),
              "Lokaler Speicher konnte nicht geöffnet werden: Die Meeting-Bibliothek ist bereits in einer anderen "
              "App-Ausgabe geöffnet. Bitte diese zuerst beenden.");
    EXPECT_EQ(harness.model().errorMessage(), std::nullopt);
    EXPECT_TRUE(app.banner()->isVisible());
}

TEST(Screenshots, StartupFailuresOfADamagedLibraryAndASecondApp) {
    const GermanSystemTexts german;
    {
        test::RecorderHarness harness;
        writeText(defaultFolder(harness) / "library.json", "{\"version\":1,\"projects\":[],\n\"meetings\":[{\"id\":\"6F1");
        App app(harness);
        app.start();
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            MeetingTheme::apply(scheme);
            test::settle(harness.main);
            test::saveScreenshot(app.shell->mainWindow(), std::string("startup-damaged-library-") + nameOf(scheme));
        }
        MeetingTheme::apply(ColorScheme::light);
    }
    test::RecorderHarness harness;
    std::filesystem::create_directories(defaultFolder(harness));
    const WorkerLock otherApp(defaultFolder(harness), WorkerLock::Purpose::application);
    App app(harness);
    app.start();
    test::saveScreenshot(app.shell->mainWindow(), "startup-second-app");
}

}  // namespace
}  // namespace varnelo
