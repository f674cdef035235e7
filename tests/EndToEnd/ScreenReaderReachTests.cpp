// What a person with a screen reader, or without a mouse, reaches in the real Tessivo program:
// its controls found by role and name over AT-SPI and used through their actions, and the
// order of the Tab key. The library is put into the data folder through the core before the
// start, so nothing needs recording.

#include "AccessibleApplication.hpp"
#include "DesktopSession.hpp"
#include "DisplayScreenshot.hpp"
#include "TessivoUser.hpp"
#include "WindowPlacement.hpp"

#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/MeetingLibrary.hpp"
#include "support/FileTree.hpp"
#include "support/SpeechWorkerFolder.hpp"

#include <gtest/gtest.h>

#include <atspi/atspi.h>
#include <X11/keysym.h>

#include <csignal>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;

// Bound for each wait that follows a press or a key, where the program has to react before the
// next check.
constexpr auto actionLimit = 20s;

// The library is seeded in the constructor, before anything runs; start launches the program; the
// destructor stops it only if start ran.
class ScreenReaderReach : public ::testing::Test {
protected:
    // The two strings become the title and the summary that the scripted summary model answers
    // with.
    ScreenReaderReach() : user_("Titel", "{}") {
        kunden_ = Uuid::random();
        // One project and two completed meetings are written: "Wochenrunde" without a project and
        // "Angebot Müller" in the project kunden_. The tests look up both names and the project
        // name "Kunden".
        MeetingLibrary(user_.dataFolder()).update([&](LibrarySnapshot& library) {
            library.projects.push_back({kunden_, "Kunden"});
            for (const auto& [title, project] : {std::pair<std::string, std::optional<Uuid>>{"Wochenrunde", std::nullopt},
                                                 {"Angebot Müller", kunden_}}) {
                MeetingEntry entry;
                entry.id = Uuid::random();
                entry.title = title;
                entry.projectID = project;
                entry.state = std::string(MeetingEntry::completed);
                library.meetings.push_back(entry);
            }
        });
    }

    ~ScreenReaderReach() override {
        if (process_) {
            // The stop sends SIGTERM and allows up to 60 seconds; a non-zero status fails the test
            // and prints the program's log.
            EXPECT_EQ(exitStatus(process_->stop(SIGTERM, 60s)), 0) << fileContent(user_.log("tessivo"));
        }
    }

    AccessibleApplication& start() {
        // No sound server: the sources stay empty, which changes nothing of what is tried here.
        process_.emplace(user_.start(DesktopSession::ofThisProcess().environment(),
                                     {{"PULSE_SERVER", "unix:" + (user_.dataFolder() / "no-sound-server").string()}},
                                     "tessivo"));
        // The accessibility view is bound to the child's pid, so it can only be created after the
        // process exists.
        windows_.emplace(process_->pid());
        const AccessibleElement frame = windows_->waitFor({"frame", "Tessivo"});
        // A frame in the tree does not mean the window is mapped; fillScreen must report the
        // window on the display first.
        windows_->waitUntil([&] { return fillScreen(DesktopSession::ofThisProcess().display(), "Tessivo") > 0; }, "the main window on the display");
        // Index 2 of extents is the width (index 0 is x). Positions read later, such as the
        // sidebar's right edge, are only meaningful once the window exceeds 1400 pixels.
        windows_->waitUntil([&] { return frame.extents()[2] > 1400; }, "the main window filling the screen");
        return *windows_;
    }

    void screenshot(const std::string& step) {
        std::vector<int> area;
        for (const AccessibleElement& window : windows_->windows()) {
            // If several frames exist, the last one listed decides the area; with none, the area
            // stays empty.
            if (window.role() == "frame") area = window.extents();
        }
        saveDisplayScreenshot(DesktopSession::ofThisProcess().display(), "screen-reader-" + step, area);
    }

    TessivoUser user_;
    Uuid kunden_;
    std::optional<ChildProcess> process_;
    std::optional<AccessibleApplication> windows_;
};

TEST_F(ScreenReaderReach, SidebarButtonsRowsAndTabsDoWhatTheirActionsSay) {
    AccessibleApplication& windows = start();
    screenshot("01-library");

    // The project's add button: the new-meeting screen, with the project opened in the sidebar.
    const AccessibleElement add = windows.waitFor({"push button", "Neues Meeting in Kunden"});
    EXPECT_EQ(add.description(), "Neues Meeting in Kunden");
    // The add button sits inside the project's list item, so it is announced within the project
    // "Kunden" and not as a stray button.
    EXPECT_EQ(add.parent().role(), "list item");
    EXPECT_EQ(add.parent().name(), "Kunden");
    add.press();
    // The project's meeting appearing as a row shows that the project was opened in the sidebar.
    windows.waitFor({"list item", "Angebot Müller"}, actionLimit);
    windows.waitFor({"push button", "Aufnahme starten"}, actionLimit);
    screenshot("02-new-meeting-in-project");

    // "Neues Projekt" opens the create-project sheet.
    const AccessibleElement newProject = windows.waitFor({"push button", "Neues Projekt"});
    EXPECT_EQ(newProject.description(), "Neues Projekt");
    EXPECT_EQ(newProject.parent().role(), "heading");
    EXPECT_EQ(newProject.parent().name(), "Projekte");
    newProject.press();
    windows.waitFor({"dialog", "Neues Projekt"}, actionLimit);
    screenshot("03-project-sheet");
    windows.waitFor({"push button", "Abbrechen"}).press();
    // The dialog has to be gone before the rows are used, or the row press below could land behind
    // a modal sheet.
    windows.waitForNone({"dialog", "Neues Projekt"}, actionLimit);

    // A meeting row opens its meeting; the tabs switch to their pages.
    const AccessibleElement row = windows.waitFor({"list item", "Wochenrunde"});
    // The row starts unselected, so the later check proves that the press itself selected it.
    EXPECT_FALSE(row.selected());
    row.press();
    const AccessibleElement notes = windows.waitFor({"page tab", "Notizen"}, actionLimit);
    windows.waitUntil([&] { return row.selected(); }, "the row selected", actionLimit);
    EXPECT_TRUE(notes.selected());
    // Each tab is paired with the search field that only its page contains, so finding that field
    // shows the page actually switched.
    const std::vector<std::pair<std::string, std::string>> pages{{"Transkript", "Transkript durchsuchen"},
                                                                 {"Zusammenfassung", "Zusammenfassung durchsuchen"}};
    for (const auto& [tab, search] : pages) {
        const AccessibleElement page = windows.waitFor({"page tab", tab});
        EXPECT_EQ(page.parent().role(), "page tab list");
        page.press();
        windows.waitFor({"text", search}, actionLimit);
        // Both conditions are needed: the new tab selected and Notizen deselected, so the
        // selection moved instead of being added.
        windows.waitUntil([&] { return page.selected() && !notes.selected(); }, tab + " selected", actionLimit);
    }
    screenshot("04-summary-tab");
}

// Presses a key of the keyboard on the display, as a person does.
void pressKey(unsigned long keysym) {
    // AT-SPI fills this on failure. The message is copied before g_error_free, because freeing the
    // error also releases its message string.
    GError* error = nullptr;
    atspi_generate_keyboard_event(static_cast<glong>(keysym), nullptr, ATSPI_KEY_SYM, &error);
    if (error != nullptr) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("key: " + message);
    }
}

// One place the focus visits. Equality compares role, name and extents, so two controls with the
// same role and name at different positions count as different stops.
struct Stop {
    std::string role;
    std::string name;
    std::vector<int> extents;
    bool operator==(const Stop&) const = default;
};

// Returns the first element in findAll's order that reports focus, or nullopt when none does, for
// example while the focus is moving between controls. Callers therefore poll it inside waitUntil.
std::optional<Stop> focusedStop(const AccessibleApplication& windows) {
    for (const AccessibleElement& element : windows.findAll({"", "", true})) {
        try {
            if (element.focused()) return Stop{element.role(), element.name(), element.extents()};
        } catch (const std::runtime_error&) {
            // Gone meanwhile.
        }
    }
    return std::nullopt;
}

TEST_F(ScreenReaderReach, TabFromTheWindowsStartVisitsNamedControlsTheSidebarFirst) {
    AccessibleApplication& windows = start();
    // The window is active once clicked; its first stop then has the focus.
    windows.waitFor({"label", "Tessivo"}).click();
    const AccessibleElement list = windows.waitFor({"list", "Meetings"});
    // The sidebar's right edge is x plus width: for x=0 and width=320 this gives 320, and any stop
    // whose x is 320 or more counts as the detail area.
    const int sidebarEnd = list.extents()[0] + list.extents()[2];
    std::optional<Stop> first;
    // The assignment inside the predicate keeps the stop that ended the wait in first.
    windows.waitUntil([&] { return (first = focusedStop(windows)).has_value(); }, "a focused control", actionLimit);

    // The first round walks the new-meeting screen; after it, a meeting is opened and the same
    // walk is repeated.
    for (const bool meetingShown : {false, true}) {
        std::vector<Stop> stops{*first};
        // Up to 60 presses; a longer cycle is cut off there, and the checks below then run on the
        // stops gathered so far.
        for (int step = 0; step < 60; ++step) {
            pressKey(XK_Tab);
            std::optional<Stop> next;
            // A Tab that leaves focus on the same stop is not accepted: the wait holds until a
            // different stop is focused or actionLimit runs out.
            windows.waitUntil([&] { return (next = focusedStop(windows)).has_value() && !(*next == stops.back()); },
                              "the focus moving on from " + stops.back().name, actionLimit);
            // Returning to the first stop closes the cycle; breaking before the push keeps each
            // stop in the list only once.
            if (*next == stops.front()) break;
            stops.push_back(*next);
        }
        std::string walk;
        bool inDetail = false;
        for (const Stop& stop : stops) {
            walk += "[" + stop.role + "] " + stop.name + "\n";
            const bool detail = stop.extents[0] >= sidebarEnd;
            EXPECT_FALSE(stop.name.empty()) << "a stop without a name, " << stop.role;
            // Once a stop lies right of the sidebar, a later stop inside it fails. For stops at x
            // 10, 40, 400 and 30, the third sets inDetail and the fourth is reported.
            EXPECT_FALSE(inDetail && !detail) << "back in the sidebar at " << stop.name;
            inDetail = inDetail || detail;
        }
        EXPECT_TRUE(inDetail) << walk;
        // The walk must begin in the sidebar and, by the check above, reach the detail area.
        EXPECT_LT(stops.front().extents[0], sidebarEnd) << walk;
        std::cout << (meetingShown ? "with a meeting:\n" : "new meeting:\n") << walk;
        if (!meetingShown) {
            windows.waitFor({"list item", "Wochenrunde"}).press();
            windows.waitFor({"page tab", "Notizen"}, actionLimit);
            // Back to the window's start.
            for (int step = 0; step < 60 && focusedStop(windows) != first; ++step) {
                pressKey(XK_Tab);
                windows.waitUntil([&] { return focusedStop(windows).has_value(); }, "a focused control", actionLimit);
            }
            ASSERT_EQ(focusedStop(windows), first);
        }
    }
}

}  // namespace
}  // namespace varnelo::test
