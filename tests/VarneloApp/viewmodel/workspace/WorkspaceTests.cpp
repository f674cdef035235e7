/*
 * Drives Workspace, the sidebar and detail state on top of a RecorderViewModel, through a
 * RecorderHarness seeded with two projects and three meetings. Each test acts on the Workspace,
 * then reads back its own state (selection, expanded projects, rows, rename sheet). It also reads
 * the view model's library, the saved library file and the new-meeting form, so one call is
 * checked against all of them. Covered are drag-and-drop of meeting rows onto projects, starting a
 * new meeting, a selection that survives searches or missing meetings, the row context menu, and
 * how a running or held recording takes over the selection. MeetingRowMenu's entries are then
 * checked on their own.
 */
#include "support/app/RecorderHarness.hpp"
#include "VarneloApp/viewmodel/recorder/RecordingSteps.hpp"

#include "VarneloApp/viewmodel/workspace/MeetingDragPayload.hpp"
#include "VarneloApp/viewmodel/workspace/Workspace.hpp"
#include "VarneloApp/capture/AudioDeadlineError.hpp"
#include "VarneloApp/capture/CaptureService.hpp"
#include "support/FileTree.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
namespace steps = RecordingSteps;

// Builds a completed meeting with a fresh id, unfiled and unpinned unless told otherwise.
MeetingEntry meetingEntry(const std::string& title, std::optional<Uuid> project = std::nullopt, bool pinned = false) {
    MeetingEntry entry;
    entry.id = Uuid::random();
    entry.title = title;
    entry.state = std::string(MeetingEntry::completed);
    entry.projectID = project;
    entry.pinned = pinned;
    return entry;
}

// A view model over a library with two projects and three meetings, and the workspace on it.
struct SeededWorkspace {
    // The library must be seeded before make() builds the view model, and the Workspace is built
    // from that model afterwards; the optional field lets its construction wait for that order.
    SeededWorkspace() {
        harness.seedLibrary([&](LibrarySnapshot& snapshot) {
            snapshot.projects = {{kunden, "Kunden"}, {intern, "Intern"}};
            snapshot.meetings = {planung, angebot, retro};
        });
        harness.make();
        state.emplace(harness.model());
    }

    RecorderViewModel& model() { return harness.model(); }
    // Dereferences unchecked, so the id must be in the library.
    const MeetingEntry& stored(const Uuid& id) { return *model().libraryState().meeting(id); }
    // Reads library.json from the harness data folder, so a test can tell whether anything was
    // written.
    std::string libraryFile() const { return fileContent(harness.dataFolder() / "library.json"); }

    RecorderHarness harness;
    // Members initialise in declaration order before the constructor body runs, so kunden already
    // holds its id when angebot is built with it.
    Uuid kunden = Uuid::random();
    Uuid intern = Uuid::random();
    MeetingEntry planung = meetingEntry("Planung");
    MeetingEntry angebot = meetingEntry("Angebot", kunden);
    MeetingEntry retro = meetingEntry("Retro", std::nullopt, true);
    std::optional<Workspace> state;
};

std::string lowerCase(std::string text) {
    // Lowercases byte by byte; the cast to unsigned char keeps std::tolower defined for bytes
    // above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

TEST(Workspace, ADroppedMeetingRowMovesItsMeetingAndOpensTheProjectAnyOtherTextChangesNothing) {
    SeededWorkspace workspace;
    Workspace& state = *workspace.state;
    const Uuid meeting = workspace.planung.id;
    const std::string payload = MeetingDragPayload::of(meeting);
    // The 8 characters of "varnelo:" plus the 36 of the id text make 44.
    ASSERT_EQ(payload.size(), 44u);
    EXPECT_EQ(payload, "varnelo:" + meeting.text());

    int rebuilt = 0;
    // The callback counts row rebuilds; the subscription is held for the whole test.
    const auto subscription = state.observe(Workspace::Change::rows, [&rebuilt] { ++rebuilt; });
    const std::string before = workspace.libraryFile();
    // The payload must match exactly. A lowercased id, braces, a leading or trailing blank or
    // newline, another prefix, a bare id, an unknown meeting and an empty string are each refused.
    const std::string refused[] = {
        "varnelo:" + lowerCase(meeting.text()),
        "varnelo:{" + meeting.text() + "}",
        " " + payload,
        payload + " ",
        payload + "\n",
        "tessivo:" + meeting.text(),
        meeting.text(),
        "varnelo:" + Uuid::random().text(),
        "",
    };
    for (const std::string& text : refused) {
        EXPECT_FALSE(state.drop(text, workspace.intern)) << text;
    }
    // A valid payload dropped on a project id the library does not have is refused as well.
    EXPECT_FALSE(state.drop(payload, Uuid::random()));
    // Refused drops leave the file, the expanded set and the rows untouched.
    EXPECT_EQ(workspace.libraryFile(), before);
    EXPECT_TRUE(state.expandedProjects().empty());
    EXPECT_EQ(rebuilt, 0);

    // A good drop stores the new project, expands it and rebuilds the rows at least once.
    EXPECT_TRUE(state.drop(payload, workspace.intern));
    EXPECT_EQ(workspace.stored(meeting).projectID, workspace.intern);
    EXPECT_THAT(state.expandedProjects(), ElementsAre(workspace.intern));
    EXPECT_GE(rebuilt, 1);
    // The moved meeting now shows under its open project.
    const auto rows = state.rows();
    // Only Intern is expanded, so the first expanded project row is Intern, and the row after it
    // must be the moved meeting, indented.
    const auto project = std::find_if(rows.begin(), rows.end(), [&](const SidebarRow& row) {
        return row.kind == SidebarRow::Kind::project && row.expanded;
    });
    ASSERT_NE(project, rows.end());
    ASSERT_NE(project + 1, rows.end());
    EXPECT_EQ(workspace.model().libraryState().meetings.at((project + 1)->index).id, meeting);
    EXPECT_TRUE((project + 1)->indented);
}

TEST(Workspace, NewMeetingWhileIdleOpensAnEmptyNewMeetingScreenAndKeepsTheOtherChoices) {
    SeededWorkspace workspace;
    Workspace& state = *workspace.state;
    auto& model = workspace.model();
    // Fills the form and the source choice so the test can see which of them newMeeting resets.
    model.newMeeting().setMeetingTitle("Alte Eingabe");
    model.newMeeting().setConsentConfirmed(true);
    model.newMeeting().setSelectedProjectID(workspace.kunden);
    model.sources().setSelectedApplication(0);
    state.select(workspace.planung.id);
    ASSERT_NE(state.selectedMeeting(), nullptr);
    EXPECT_EQ(state.detailTitle(), "Planung");

    // Clears the selection, title and consent, but keeps the chosen project and the selected
    // application.
    state.newMeeting();
    EXPECT_EQ(state.selection(), std::nullopt);
    EXPECT_EQ(state.selectedMeeting(), nullptr);
    EXPECT_EQ(state.detailTitle(), "Neues Meeting");
    EXPECT_EQ(model.newMeeting().meetingTitle(), "");
    EXPECT_FALSE(model.newMeeting().consentConfirmed());
    EXPECT_EQ(model.newMeeting().selectedProjectID(), workspace.kunden);
    EXPECT_EQ(model.sources().selectedApplication(), 0);

    // In a project: preset and opened.
    model.newMeeting().setConsentConfirmed(true);
    state.select(workspace.retro.id);
    // Given a project, it also presets that project in the form and expands it in the sidebar.
    state.newMeeting(workspace.intern);
    EXPECT_EQ(state.selection(), std::nullopt);
    EXPECT_FALSE(model.newMeeting().consentConfirmed());
    EXPECT_EQ(model.newMeeting().selectedProjectID(), workspace.intern);
    EXPECT_THAT(state.expandedProjects(), ElementsAre(workspace.intern));
}

TEST(Workspace, TheSelectionOutlivesASearchThatHidesItsRowAndFallsBackForAMeetingNotInTheLibrary) {
    SeededWorkspace workspace;
    Workspace& state = *workspace.state;
    state.select(workspace.planung.id);
    // Planung does not match "Retro", yet the selection and the detail title stay on it.
    state.setSearch("Retro");
    EXPECT_EQ(state.detailTitle(), "Planung");
    const auto rows = state.rows();
    EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [&](const SidebarRow& row) {
        return row.kind == SidebarRow::Kind::meeting &&
               workspace.model().libraryState().meetings.at(row.index).id == workspace.planung.id;
    }));

    // A meeting that is no longer in the library (moved to the trash meanwhile).
    const Uuid gone = Uuid::random();
    // An unknown id is still kept as the selection, but no meeting resolves, so the detail falls
    // back to the new-meeting title.
    state.select(gone);
    EXPECT_EQ(state.selection(), gone);
    EXPECT_EQ(state.selectedMeeting(), nullptr);
    EXPECT_EQ(state.detailTitle(), "Neues Meeting");
}

TEST(Workspace, TheRowMenuPinsAssignsRenamesAndReveals) {
    SeededWorkspace workspace;
    Workspace& state = *workspace.state;
    const Uuid id = workspace.planung.id;
    // Rebuilt on each call because the entries depend on the stored meeting; the pin entry's title
    // flips. Index 0 renames, 1 toggles the pin, 2 assigns a project, 3 reveals the folder.
    auto menu = [&] { return MeetingRowMenu::entries(workspace.stored(id), workspace.model().libraryState().projects); };

    ASSERT_EQ(menu().at(1).title, "Anheften");
    state.perform(id, menu().at(1));
    EXPECT_TRUE(workspace.stored(id).pinned);
    EXPECT_EQ(menu().at(1).title, "Loslösen");
    state.perform(id, menu().at(1));
    EXPECT_FALSE(workspace.stored(id).pinned);

    const auto assign = menu().at(2);
    ASSERT_EQ(assign.title, "Projekt zuweisen");
    // The submenu starts with the no-project entry, then the projects in library order, so index 2
    // is Intern.
    state.perform(id, assign.submenu.at(2));
    EXPECT_EQ(workspace.stored(id).projectID, workspace.intern);
    state.perform(id, assign.submenu.at(0));
    EXPECT_EQ(workspace.stored(id).projectID, std::nullopt);

    int opened = 0;
    const auto subscription = state.observe(Workspace::Change::renameSheet, [&opened] { ++opened; });
    state.perform(id, menu().at(0));
    ASSERT_TRUE(state.meetingToRename().has_value());
    EXPECT_EQ(state.meetingToRename()->title, "Planung");
    state.closeRenameSheet();
    EXPECT_EQ(state.meetingToRename(), std::nullopt);
    // The renameSheet change fires once on opening and once on closing, giving 2.
    EXPECT_EQ(opened, 2);

    // Reveal asks the harness shell to open a folder named after the meeting id.
    state.perform(id, menu().at(3));
    ASSERT_EQ(workspace.harness.shell.openedFolders.size(), 1u);
    EXPECT_EQ(workspace.harness.shell.openedFolders.front().filename(), id.text());
}

TEST(Workspace, ARecordingThatStartsIsSelectedAndNewMeetingLeadsBackToItWhileACaptureIsHeld) {
    SeededWorkspace workspace;
    Workspace& state = *workspace.state;
    auto& model = workspace.model();
    state.select(workspace.planung.id);
    EXPECT_EQ(state.recordingIndicator(), std::nullopt);
    model.newMeeting().setConsentConfirmed(true);
    model.newMeeting().setMeetingTitle("Kickoff");
    // With consent and a title set, the start makes the new session the selection and its title
    // the detail title.
    ASSERT_TRUE(steps::start(workspace.harness));
    ASSERT_TRUE(model.recording().isRecording());
    const Uuid recording = *model.recording().activeSessionID();
    EXPECT_EQ(state.selection(), recording);
    EXPECT_EQ(state.detailTitle(), "Kickoff");
    EXPECT_EQ(state.recordingIndicator(), "Aufnahme läuft");
    // The indicator follows the pause, from "Aufnahme läuft" to "Pausiert"; the second toggle
    // resumes.
    steps::toggle(workspace.harness, &RecordingSession::togglePause);
    EXPECT_EQ(state.recordingIndicator(), "Pausiert");
    steps::toggle(workspace.harness, &RecordingSession::togglePause);

    // Another meeting opened; the indicator and "Neues Meeting" lead back, touching nothing else.
    state.select(workspace.retro.id);
    state.showRecordingMeeting();
    EXPECT_EQ(state.selection(), recording);
    state.select(workspace.retro.id);
    model.newMeeting().setMeetingTitle("Nächstes");
    // While a capture is held, newMeeting only leads back to the recording and leaves the typed
    // form alone; with a project it neither presets nor expands it.
    state.newMeeting();
    EXPECT_EQ(state.selection(), recording);
    EXPECT_EQ(model.newMeeting().meetingTitle(), "Nächstes");
    EXPECT_TRUE(model.newMeeting().consentConfirmed());
    state.newMeeting(workspace.intern);
    EXPECT_EQ(state.selection(), recording);
    EXPECT_EQ(model.newMeeting().selectedProjectID(), std::nullopt);
    EXPECT_TRUE(state.expandedProjects().empty());

    // A stop that fails keeps the capture: still the way back to that meeting.
    FakeRecordingCapture& capture = *workspace.harness.capture();
    // Holds back the capture's answer so the stop can fail: after 5 s the capture reports a stop
    // that was not confirmed.
    capture.answerAtOnce = false;
    model.recording().stop();
    workspace.harness.main.advance(5s);
    capture.answer(std::make_exception_ptr(AudioDeadlineError(CaptureService::stopNotConfirmed)));
    workspace.harness.main.runUntilIdle();
    // The capture is kept but no longer recording, so the indicator hides while newMeeting still
    // leads back to the session.
    ASSERT_TRUE(model.recording().hasCapture());
    ASSERT_FALSE(model.recording().isRecording());
    EXPECT_EQ(state.recordingIndicator(), std::nullopt);
    state.select(workspace.retro.id);
    state.newMeeting();
    EXPECT_EQ(state.selection(), recording);

    // Once stopped, the finished meeting stays selected.
    capture.answerAtOnce = true;
    // A successful stop ends the session and the finished meeting stays selected; only now does
    // newMeeting clear the selection and the form.
    EXPECT_TRUE(steps::stop(workspace.harness));
    EXPECT_EQ(model.recording().activeSessionID(), std::nullopt);
    EXPECT_EQ(state.selection(), recording);
    state.newMeeting();
    EXPECT_EQ(state.selection(), std::nullopt);
    EXPECT_EQ(model.newMeeting().meetingTitle(), "");
}

TEST(MeetingRowMenu, OffersEveryProjectByNameInLibraryOrderAfterOhneProjekt) {
    MeetingEntry pinned = meetingEntry("Retro", std::nullopt, true);
    const Uuid first = Uuid::random();
    const Uuid second = Uuid::random();
    // The meeting is pinned, so the pin entry reads "Loslösen".
    const auto entries = MeetingRowMenu::entries(pinned, {{first, "Kunden"}, {second, "Kunden"}});
    std::vector<std::string> titles;
    for (const auto& entry : entries) titles.push_back(entry.title);
    EXPECT_THAT(titles, ElementsAre("Umbenennen", "Loslösen", "Projekt zuweisen", "Im Dateimanager zeigen"));
    const auto& submenu = entries.at(2).submenu;
    ASSERT_EQ(submenu.size(), 3u);
    EXPECT_EQ(submenu[0].title, "Ohne Projekt");
    EXPECT_EQ(submenu[0].project, std::nullopt);
    // Two projects of one name: two entries, each for its own project.
    EXPECT_EQ(submenu[1].title, "Kunden");
    EXPECT_EQ(submenu[1].project, first);
    EXPECT_EQ(submenu[2].project, second);

    // With no projects, the submenu holds only the no-project entry, which assigns no project and
    // has no submenu.
    EXPECT_THAT(MeetingRowMenu::entries(pinned, {}).at(2).submenu,
                ElementsAre(MeetingRowMenu::Entry{"Ohne Projekt", MeetingRowMenu::Action::assignProject, std::nullopt, {}}));
}

}  // namespace
}  // namespace varnelo::test
