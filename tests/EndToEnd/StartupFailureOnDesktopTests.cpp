// A start on a damaged library, as a person with a screen reader meets it: the real Tessivo
// program on a virtual display, read and pressed only through its accessibility tree.

#include "AccessibleApplication.hpp"
#include "DesktopSession.hpp"
#include "DisplayScreenshot.hpp"
#include "TessivoUser.hpp"

#include "support/FileTree.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include <sys/wait.h>

namespace varnelo::test {
namespace {

TEST(StartupFailureOnDesktop, ADamagedLibraryIsReadOutAboveTheEmptyLibraryAndLeadsToTheSettings) {
    DesktopSession desktop;
    TessivoUser user("Titel", "{}");
    const auto library = user.dataFolder() / "library.json";
    std::filesystem::create_directories(user.dataFolder());
    const std::string damaged = R"({"version":1,"projects":[],"meetings":[{"id":")";
    std::ofstream(library, std::ios::binary) << damaged;

    ChildProcess process = user.start(desktop.environment(), {{"PULSE_SERVER", "unix:/nonexistent/pulse"}}, "damaged");
    const AccessibleApplication windows(process.pid());
    windows.waitFor({"frame", "Tessivo"});
    // Said once the first listing of the sources has run, and still there after it.
    windows.waitFor({"push button", "Aufnahme starten", false, false});
    const AccessibleElement failure = windows.waitFor(
        {"label", "Meeting-Bibliothek konnte nicht geladen werden: JSON-Daten konnten nicht gelesen werden: Der Wert ist "
                  "kein gültiges JSON (vorzeitig zu Ende in Zeile 1, Spalte 47)."});
    EXPECT_TRUE(failure.showing());
    EXPECT_TRUE(windows.find({"label", "Bereits gesicherte Meetings und Dateien bleiben unverändert.", true}).has_value())
        << windows.dump();
    saveDisplayScreenshot(desktop.display(), "end-to-end-startup-damaged-library");

    // The settings window, where another data folder is chosen, comes up on the screen.
    windows.waitFor({"push button", "Einstellungen öffnen"}).press();
    windows.waitFor({"filler", "Einstellungen"});
    windows.waitFor({"push button", "Speicherordner wählen …"});

    EXPECT_EQ(fileContent(library), damaged);
    const int status = process.stop(SIGTERM, std::chrono::seconds(60));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << fileContent(user.log("damaged"));
}

}  // namespace
}  // namespace varnelo::test
