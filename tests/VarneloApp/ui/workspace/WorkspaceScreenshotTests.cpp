/*
 * Renders the workspace window and its parts into named screenshots, once in the light and once in
 * the dark scheme. Each test builds the same library with everydayLibrary and puts it into use
 * with inUse. It then loops over both schemes: apply the theme, change one thing in the view or
 * the workspace state, settle, save a screenshot, and undo the change so the next round starts
 * from the same screen. The theme is applied through a static call, so each test sets the light
 * scheme again before it returns and a later test does not start in the dark one.
 */
#include "VarneloApp/ui/workspace/WorkspaceTesting.hpp"

#include "support/app/RecorderViewModelProbe.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/newmeeting/NewMeetingView.hpp"
#include "VarneloApp/ui/workspace/ProjectSheet.hpp"
#include "VarneloApp/ui/workspace/SidebarRowDelegate.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <string>

namespace varnelo::test {
namespace {

// A library as a user has it after some weeks: pinned meetings, projects with meetings, a long
// title, a meeting being recorded.
ShownWorkspace everydayLibrary() {
    // Fields in each brace list are title, notes, project and pinned. Trailing fields may be left
    // out. Titles must differ from each other because they key meetingIDs. The word "protokoll"
    // appears in one title and in two meetings' notes, so the later search for it lists more than
    // the one title.
    return ShownWorkspace(
        {"Kunden", "Interne Abstimmungen", "Ein Projekt mit einem sehr langen Namen für die Seitenleiste"},
        {{"Wochenrunde Produkt", "", std::nullopt, true},
         {"Protokoll Q3 mit Müller & Partner", "Das protokoll folgt", "Kunden", true},
         {"Kundengespräch Müller", "", "Kunden"},
         {"Angebot Überarbeitung", "", "Kunden"},
         {"Retro Sprint 42", "Protokoll im Wiki"},
         {"Ein Meeting mit einem außergewöhnlich langen Titel, der nicht in eine Zeile passt"},
         {"Budgetplanung 2025", "", "Interne Abstimmungen"}});
}

// Two projects open, one meeting selected, another one recording, the sources listed.
void inUse(ShownWorkspace& workspace) {
    // toggleExpanded flips the state, so calling inUse twice on one workspace would close both
    // projects again.
    workspace.state().toggleExpanded(workspace.projectIDs.at("Kunden"));
    workspace.state().toggleExpanded(workspace.projectIDs.at("Interne Abstimmungen"));
    // Marks "Retro Sprint 42" as the meeting whose session is active, so its row is drawn as
    // recording.
    RecorderViewModelProbe::setActiveSession(workspace.model(), workspace.meetingIDs.at("Retro Sprint 42"));
    workspace.state().select(workspace.meetingIDs.at("Kundengespräch Müller"));
    // The first value of an entry is what setSelectedApplication takes later: 202 picks the Zoom
    // entry.
    workspace.harness.runningApplications = {{101, "Firefox", "firefox"}, {202, "Zoom", "zoom"}};
    workspace.harness.microphones.list = {{"usb", "USB-Headset"}};
    // The applications and microphones above reach the view model only through this refresh.
    EXPECT_TRUE(workspace.harness.refreshSources());
    // Lets the selection, the expanded projects and the refreshed sources reach the widgets before
    // any screenshot.
    workspace.settle();
}

TEST(WorkspaceScreenshots, SidebarWithPinnedMeetingsProjectsAndASearchInBothSchemes) {
    ShownWorkspace workspace = everydayLibrary();
    inUse(workspace);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        MeetingTheme::apply(scheme);
        // Settled after each theme change so the screenshot shows the repainted colours.
        workspace.settle();
        // A drag hovers over the last project.
        workspace.state().setDropTargetProject(
            workspace.projectIDs.at("Ein Projekt mit einem sehr langen Namen für die Seitenleiste"));
        workspace.settle();
        saveScreenshot(*workspace.view, std::string("workspace-") + nameOf(scheme));
        // Cleared before the search screenshots so they do not show the drop highlight.
        workspace.state().setDropTargetProject(std::nullopt);

        workspace.view->sidebar()->searchField()->setText(QStringLiteral("protokoll"));
        workspace.settle();
        saveScreenshot(*workspace.view->sidebar(), std::string("workspace-sidebar-search-") + nameOf(scheme));
        // A text that matches nothing shows the sidebar's empty-result state.
        workspace.view->sidebar()->searchField()->setText(QStringLiteral("xyz"));
        workspace.settle();
        saveScreenshot(*workspace.view->sidebar(), std::string("workspace-sidebar-no-match-") + nameOf(scheme));
        // An empty search brings back the full list for the next scheme's round.
        workspace.view->sidebar()->searchField()->clear();
        workspace.settle();
    }
    MeetingTheme::apply(ColorScheme::light);
}

TEST(WorkspaceScreenshots, NewMeetingAndProjectSheetInBothSchemes) {
    ShownWorkspace workspace = everydayLibrary();
    inUse(workspace);
    // Opens the new-meeting screen with "Kunden" chosen as its project.
    workspace.state().newMeeting(workspace.projectIDs.at("Kunden"));
    workspace.model().newMeeting().setMeetingTitle("Kundengespräch Müller");
    workspace.model().sources().setSelectedApplication(202);
    workspace.settle();
    // A preview capture exists only after the new-meeting screen runs with refreshed sources;
    // back() on an empty vector would be undefined, hence the assert.
    ASSERT_FALSE(workspace.harness.previewCaptures.empty());
    // Two levels, 0.55 on the microphone and 0.3 on the meeting audio, so both meters show partly
    // filled bars.
    workspace.harness.previewCaptures.back()->emit(CaptureEvent::level(AudioSource::microphone, 0.55));
    workspace.harness.previewCaptures.back()->emit(CaptureEvent::level(AudioSource::meeting, 0.3));
    workspace.settle();
    auto* screen = qobject_cast<NewMeetingView*>(workspace.view->detail()->content());
    ASSERT_NE(screen, nullptr);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        MeetingTheme::apply(scheme);
        workspace.settle();
        saveScreenshot(*workspace.view, std::string("workspace-new-meeting-") + nameOf(scheme));
        // The whole screen, as far as it scrolls.
        NewMeetingView whole(workspace.model(), workspace.harness.main);
        // Width 760, height from the inner widget's size hint, so the whole content fits in one
        // image.
        whole.resize(760, whole.widget()->sizeHint().height());
        whole.show();
        workspace.settle();
        saveScreenshot(whole, std::string("new-meeting-") + nameOf(scheme));
        whole.hide();

        workspace.state().openProjectSheet();
        workspace.settle();
        ASSERT_NE(workspace.view->projectSheet(), nullptr);
        workspace.view->projectSheet()->nameField()->setText(QStringLiteral("Neukunden 2025"));
        // The field and the workspace state are each given the name before the sheet's screenshot.
        workspace.state().setProjectName("Neukunden 2025");
        workspace.settle();
        saveScreenshot(*workspace.view->projectSheet(), std::string("project-sheet-") + nameOf(scheme));
        // Rejecting closes the sheet without creating anything, so the library stays unchanged for
        // the next round.
        workspace.view->projectSheet()->reject();
        workspace.settle();
    }
    // Created last, so the screens above show the library without it: the sheet while the
    // library has not answered yet.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        MeetingTheme::apply(scheme);
        workspace.state().openProjectSheet();
        workspace.settle();
        ProjectSheet* sheet = workspace.view->projectSheet();
        ASSERT_NE(sheet, nullptr);
        QTest::keyClicks(sheet->nameField(), "Neukunden 2025");
        QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
        // The screenshot below is taken before settle(), while the creation is still pending, so
        // the sheet shows its saving state.
        ASSERT_TRUE(workspace.state().isCreatingProject());
        saveScreenshot(*sheet, std::string("project-sheet-saving-") + nameOf(scheme));
        // Lets the write finish and the sheet close before the next scheme's round opens it again.
        workspace.settle();
    }
    MeetingTheme::apply(ColorScheme::light);
}

TEST(WorkspaceScreenshots, SidebarHiddenAndShownAgainInBothSchemes) {
    ShownWorkspace workspace = everydayLibrary();
    inUse(workspace);
    // The window must be active for the focus set below to take effect and draw a focus ring.
    workspace.view->activateWindow();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // The keyboard on a project row: its ring and its add symbol, which "+" presses. (Hiding
        // the sidebar in the round before moved the focus into the meeting view.)
        workspace.list().setFocus(Qt::TabFocusReason);
        workspace.list().setCurrentIndex(workspace.rowOf("Interne Abstimmungen"));
        MeetingTheme::apply(scheme);
        workspace.settle();
        saveScreenshot(*workspace.view->sidebar(), std::string("workspace-sidebar-keyboard-on-project-") + nameOf(scheme));
        // The action toggles the sidebar: the first trigger hides it, the second shows it again.
        workspace.view->sidebarAction()->trigger();
        workspace.settle();
        ASSERT_FALSE(workspace.view->sidebarShown());
        saveScreenshot(*workspace.view, std::string("workspace-sidebar-hidden-") + nameOf(scheme));
        workspace.view->sidebarAction()->trigger();
        workspace.settle();
        ASSERT_TRUE(workspace.view->sidebarShown());
        saveScreenshot(*workspace.view, std::string("workspace-sidebar-shown-") + nameOf(scheme));
    }
    MeetingTheme::apply(ColorScheme::light);
}

}  // namespace
}  // namespace varnelo::test
