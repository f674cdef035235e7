/*
 * Checks the workspace window through the ShownWorkspace fixture and through real Qt mouse, key
 * and drag events. It covers the loading label, the sidebar list and its search, selection and the
 * detail column, drops onto projects, the row menus, the rename and project sheets, and the drag
 * preview. Each step acts on a widget, settles, and then reads the result back three ways: through
 * lines() as text, through the Workspace state, and through the view model's library state. The
 * sidebar's texts are German and are compared exactly, including the different empty-row texts for
 * a search, a section and a project.
 */
#include "support/app/RecordingClipboard.hpp"
#include "VarneloApp/ui/workspace/WorkspaceTesting.hpp"

#include "VarneloApp/ui/parts/ElidedLabel.hpp"
#include "VarneloApp/ui/meeting/MeetingRenameSheet.hpp"
#include "VarneloApp/ui/newmeeting/NewMeetingView.hpp"
#include "VarneloApp/ui/workspace/ProjectSheet.hpp"
#include "VarneloApp/ui/workspace/SidebarRowDelegate.hpp"
#include "VarneloApp/ui/parts/StatusNotice.hpp"
#include "VarneloApp/viewmodel/workspace/MeetingDragPayload.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>

#include <cstring>

namespace varnelo::test {
namespace {

using testing::ElementsAre;

// "Strategie" is pinned and in "Kunden". The expected lines show pinned meetings only under
// "Angeheftet", not inside their project or under "Meetings".
ShownWorkspace library() {
    return ShownWorkspace({"Kunden", "Intern"}, {{"Protokoll Q3", ""},
                                                 {"Wochenrunde", "Das protokoll folgt."},
                                                 {"Angebot Müller", "", "Kunden"},
                                                 {"Strategie", "", "Kunden", true},
                                                 {"Retro", "", std::nullopt, true}});
}

// Texts in menu order, for comparison with ElementsAre.
std::vector<std::string> actionTexts(const QMenu& menu) {
    std::vector<std::string> texts;
    for (const QAction* action : menu.actions()) texts.push_back(action->text().toStdString());
    return texts;
}

// Gives nullptr when no action has the text. Callers here dereference the result directly.
QAction* actionNamed(const QMenu& menu, const char* text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == QString::fromUtf8(text)) return action;
    }
    return nullptr;
}

// Drags `data` over the row and drops it there, as the desktop delivers a drag.
bool dropOn(ShownWorkspace& workspace, const QModelIndex& row, QMimeData& data) {
    QWidget* viewport = workspace.list().viewport();
    const QPoint at = workspace.list().visualRect(row).center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    workspace.settle();
    return drop.isAccepted();
}

// The window appears while "library.json" is still read: the sidebar says so where the list
// will be, to the eye and to a screen reader, and shows the rows once the read has come in.
TEST(WorkspaceView, TheSidebarSaysLoadingWhereTheListWillBeUntilTheLibraryIsRead) {
    application();
    RecorderHarness harness;
    harness.seedLibrary([](LibrarySnapshot& snapshot) {
        MeetingEntry entry;
        entry.id = Uuid::random();
        entry.title = "Planung";
        entry.state = std::string(MeetingEntry::completed);
        snapshot.meetings.push_back(entry);
    });
    // The model starts with the library read still pending, unlike harness.make().
    harness.makeLoading(harness.dataFolder());
    ScriptedMeetingQuestions questions;
    RecordingClipboard clipboard;
    WorkspaceView view(harness.model(), MeetingViewServices{harness.main, questions, clipboard, harness.transcriptDisplay});
    view.show();
    // Only one pass of events, not a settle, so the read has not come in yet.
    QApplication::processEvents();
    auto* loading = view.sidebar()->findChild<QLabel*>(QStringLiteral("library-loading"));
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->text(), QStringLiteral("Wird geladen"));
    // Plain text, so the label's text is never read as markup.
    EXPECT_EQ(loading->textFormat(), Qt::PlainText);
    EXPECT_TRUE(loading->isVisible());
    EXPECT_FALSE(view.sidebar()->list()->isVisible());
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(loading);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Wird geladen"));
    EXPECT_FALSE(reader->state().invisible);

    // Asserted, since a read that never ends would make the checks below meaningless.
    ASSERT_TRUE(harness.runUntil([&] { return !harness.model().isLibraryLoading(); }));
    test::settle(harness.main);
    EXPECT_FALSE(loading->isVisible());
    EXPECT_TRUE(view.sidebar()->list()->isVisible());
    const SidebarListModel& rows = view.sidebar()->list()->sidebarModel();
    bool listed = false;
    for (int row = 0; row < rows.rowCount(); ++row) {
        // Once true, `listed` stays true.
        listed = listed || rows.index(row).data(Qt::DisplayRole).toString() == QStringLiteral("Planung");
    }
    EXPECT_TRUE(listed);
}

TEST(WorkspaceView, TheSidebarListsTheLibraryAndASearchNarrowsItAsTyped) {
    ShownWorkspace workspace = library();
    // Pinned meetings come first, then meetings with no project, then the projects, all collapsed.
    EXPECT_THAT(workspace.lines(), ElementsAre("## Angeheftet", "- Strategie", "- Retro", "## Meetings", "- Protokoll Q3",
                                               "- Wochenrunde", "## Projekte", "[ ] Kunden", "[ ] Intern"));
    QLineEdit& search = *workspace.view->sidebar()->searchField();
    EXPECT_EQ(search.placeholderText(), "Meetings suchen");
    EXPECT_FALSE(workspace.view->sidebar()->clearSearchButton()->isVisible());
    // Upper case still matches: "Protokoll Q3" by its title, and "Wochenrunde" by its notes. No
    // pinned meeting matches, so the "Angeheftet" section disappears entirely.
    QTest::keyClicks(&search, "PROTOKOLL");
    workspace.settle();
    EXPECT_THAT(workspace.lines(),
                ElementsAre("## Meetings", "- Protokoll Q3", "- Wochenrunde", "## Projekte", "[ ] Kunden", "[ ] Intern"));
    EXPECT_TRUE(workspace.view->sidebar()->clearSearchButton()->isVisible());
    // Return in the field does nothing of its own.
    QTest::keyClick(&search, Qt::Key_Return);
    // The state keeps the text as typed, not lowered.
    EXPECT_EQ(workspace.state().search(), "PROTOKOLL");

    search.clear();
    // "muller" finds "Angebot Müller": the search matches u against ü. That meeting sits in a
    // project, so the "Meetings" section shows its no-match text.
    QTest::keyClicks(&search, "muller");
    // The click opens "Kunden", whose matching meeting then shows indented under it.
    workspace.click(workspace.rowOf("Kunden"));
    EXPECT_THAT(workspace.lines(), ElementsAre("## Meetings", "(Keine Treffer)", "## Projekte", "[+] Kunden",
                                               "  - Angebot Müller", "[ ] Intern"));
    // The button clears both the field and the workspace state's search.
    QTest::mouseClick(workspace.view->sidebar()->clearSearchButton(), Qt::LeftButton);
    workspace.settle();
    EXPECT_EQ(search.text(), "");
    EXPECT_EQ(workspace.state().search(), "");
}

TEST(WorkspaceView, AClickedMeetingIsSelectedHighlightedAndShownUntilNewMeeting) {
    ShownWorkspace workspace = library();
    WorkspaceDetailColumn& detail = *workspace.view->detail();
    EXPECT_EQ(detail.title()->fullText(), "Neues Meeting");
    EXPECT_NE(qobject_cast<NewMeetingView*>(detail.content()), nullptr);

    // The level preview runs on the new-meeting screen and stops when a meeting is opened.
    ASSERT_TRUE(workspace.harness.refreshSources());
    workspace.settle();
    ASSERT_TRUE(workspace.model().preview().isRunning());
    workspace.click(workspace.rowOf("Wochenrunde"));
    // Opening a meeting both disables the preview and stops it.
    EXPECT_FALSE(workspace.model().preview().isEnabled());
    EXPECT_FALSE(workspace.model().preview().isRunning());
    EXPECT_EQ(workspace.state().selection(), workspace.meetingIDs.at("Wochenrunde"));
    EXPECT_EQ(detail.title()->fullText(), "Wochenrunde");
    EXPECT_EQ(qobject_cast<NewMeetingView*>(detail.content()), nullptr);
    // Screen readers see the row as the list's selected item.
    EXPECT_THAT(workspace.list().selectionModel()->selectedIndexes(), ElementsAre(workspace.rowOf("Wochenrunde")));
    // The list model keeps its own selected flag, apart from the view's selection model.
    EXPECT_TRUE(workspace.rows().isSelected(*workspace.rows().meeting(workspace.rowOf("Wochenrunde"))));
    // A click beyond the title's end still selects the row.
    const QRect retro = workspace.list().visualRect(workspace.rowOf("Retro"));
    // 20 pixels from the right edge, past the end of a short title.
    workspace.click(workspace.rowOf("Retro"), QPoint(retro.right() - 20, retro.center().y()));
    EXPECT_EQ(detail.title()->fullText(), "Retro");

    // A search that hides the row keeps the meeting open.
    QTest::keyClicks(workspace.view->sidebar()->searchField(), "Protokoll");
    workspace.settle();
    EXPECT_FALSE(workspace.rowOf("Retro").isValid());
    EXPECT_EQ(detail.title()->fullText(), "Retro");
    // The hidden row cannot stay selected in the view, though the detail column keeps the meeting.
    EXPECT_TRUE(workspace.list().selectionModel()->selectedIndexes().isEmpty());

    // Set so the check at the end shows the new-meeting button resets the consent.
    workspace.model().newMeeting().setConsentConfirmed(true);
    QTest::mouseClick(workspace.view->sidebar()->newMeetingButton(), Qt::LeftButton);
    workspace.settle();
    EXPECT_EQ(workspace.state().selection(), std::nullopt);
    EXPECT_EQ(detail.title()->fullText(), "Neues Meeting");
    EXPECT_NE(qobject_cast<NewMeetingView*>(detail.content()), nullptr);
    EXPECT_FALSE(workspace.model().newMeeting().consentConfirmed());
}

TEST(WorkspaceView, AMeetingRowDroppedOnAProjectMovesThereAndOpensItOtherDropsChangeNothing) {
    ShownWorkspace workspace = library();
    const Uuid meeting = workspace.meetingIDs.at("Protokoll Q3");

    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/notiz.txt"))});
    // A file drag is refused already at enter.
    EXPECT_FALSE(dropOn(workspace, workspace.rowOf("Intern"), file));

    // Plain text, the ID in lower case, and the ID in braces are all accepted as drops but move
    // nothing. Only the exact form from MeetingDragPayload::of, used below, assigns the meeting.
    for (const std::string& text : {std::string("Hallo"), "varnelo:" + QString::fromStdString(meeting.text()).toLower().toStdString(),
                                    "varnelo:{" + meeting.text() + "}"}) {
        QMimeData foreign;
        foreign.setText(QString::fromStdString(text));
        EXPECT_TRUE(dropOn(workspace, workspace.rowOf("Intern"), foreign)) << text;
    }
    // Still in no project after the three text drops.
    EXPECT_EQ(workspace.model().libraryState().meeting(meeting)->projectID, std::nullopt);
    // "Intern" is also still collapsed.
    EXPECT_THAT(workspace.lines(), testing::Contains("[ ] Intern"));

    // A drop anywhere but on a project is refused.
    QMimeData payload;
    payload.setText(QString::fromStdString(MeetingDragPayload::of(meeting)));
    // A drop on a meeting row is refused, even with a valid payload.
    EXPECT_FALSE(dropOn(workspace, workspace.rowOf("Retro"), payload));
    EXPECT_TRUE(dropOn(workspace, workspace.rowOf("Intern"), payload));
    EXPECT_EQ(workspace.model().libraryState().meeting(meeting)->projectID, workspace.projectIDs.at("Intern"));
    EXPECT_THAT(workspace.lines(), ElementsAre("## Angeheftet", "- Strategie", "- Retro", "## Meetings", "- Wochenrunde",
                                               "## Projekte", "[ ] Kunden", "[+] Intern", "  - Protokoll Q3"));
    // The drop target is cleared once the drop is done.
    EXPECT_EQ(workspace.state().dropTargetProject(), std::nullopt);
}

TEST(WorkspaceView, WhileADragHoversOverAProjectItIsTheDropTarget) {
    ShownWorkspace workspace = library();
    QMimeData payload;
    // Text that names no meeting still marks the project as drop target while hovering.
    payload.setText(QStringLiteral("varnelo:irgendwas"));
    QWidget* viewport = workspace.list().viewport();
    const QPoint over = workspace.list().visualRect(workspace.rowOf("Kunden")).center();
    QDragEnterEvent enter(over, Qt::CopyAction, &payload, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(over, Qt::CopyAction, &payload, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    EXPECT_EQ(workspace.state().dropTargetProject(), workspace.projectIDs.at("Kunden"));
    // The list model reflects the hover on the project's row as well as in the state.
    EXPECT_TRUE(workspace.rows().isDropTarget(*workspace.rows().project(workspace.rowOf("Kunden"))));
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);
    EXPECT_EQ(workspace.state().dropTargetProject(), std::nullopt);
}

TEST(WorkspaceView, AMeetingRowsMenuPinsAndAssignsAndAProjectsMenuStartsAMeetingInIt) {
    ShownWorkspace workspace = library();
    // The test deletes each menu it gets once its action has run.
    QMenu* menu = workspace.list().menuFor(workspace.rowOf("Protokoll Q3"));
    ASSERT_NE(menu, nullptr);
    EXPECT_THAT(actionTexts(*menu), ElementsAre("Umbenennen", "Anheften", "Projekt zuweisen", "Im Dateimanager zeigen"));
    QMenu* assign = actionNamed(*menu, "Projekt zuweisen")->menu();
    ASSERT_NE(assign, nullptr);
    EXPECT_THAT(actionTexts(*assign), ElementsAre("Ohne Projekt", "Kunden", "Intern"));
    actionNamed(*menu, "Anheften")->trigger();
    delete menu;
    workspace.settle();
    // A newly pinned meeting goes to the top of "Angeheftet".
    EXPECT_THAT(workspace.lines(), ElementsAre("## Angeheftet", "- Protokoll Q3", "- Strategie", "- Retro", "## Meetings",
                                               "- Wochenrunde", "## Projekte", "[ ] Kunden", "[ ] Intern"));

    menu = workspace.list().menuFor(workspace.rowOf("Wochenrunde"));
    actionNamed(*actionNamed(*menu, "Projekt zuweisen")->menu(), "Intern")->trigger();
    delete menu;
    workspace.settle();
    EXPECT_EQ(workspace.model().libraryState().meeting(workspace.meetingIDs.at("Wochenrunde"))->projectID,
              workspace.projectIDs.at("Intern"));
    // With "Wochenrunde" moved to "Intern", no unassigned meeting is left, so the "Meetings"
    // section shows its empty text.
    EXPECT_THAT(workspace.lines(), testing::Contains("(Noch keine Meetings)"));

    // Cleared first, so the check below proves the project menu set it.
    workspace.model().newMeeting().setSelectedProjectID(std::nullopt);
    menu = workspace.list().menuFor(workspace.rowOf("Kunden"));
    EXPECT_THAT(actionTexts(*menu), ElementsAre("Meeting in diesem Projekt"));
    actionNamed(*menu, "Meeting in diesem Projekt")->trigger();
    delete menu;
    workspace.settle();
    EXPECT_EQ(workspace.model().newMeeting().selectedProjectID(), workspace.projectIDs.at("Kunden"));
    EXPECT_THAT(workspace.lines(), testing::Contains("[+] Kunden"));
    // Heading rows have no menu.
    EXPECT_EQ(workspace.list().menuFor(workspace.rowOf("Meetings")), nullptr);
}

TEST(WorkspaceView, UmbenennenOpensTheRenameSheetWithTheTitleAndItsSaveRenamesTheRow) {
    ShownWorkspace workspace = library();
    QMenu* menu = workspace.list().menuFor(workspace.rowOf("Retro"));
    actionNamed(*menu, "Umbenennen")->trigger();
    delete menu;
    workspace.settle();
    auto* sheet = qobject_cast<MeetingRenameSheet*>(workspace.view->renameSheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->titleField()->text(), "Retro");
    // Selecting all first makes the typed text replace the old title instead of adding to it.
    sheet->titleField()->selectAll();
    QTest::keyClicks(sheet->titleField(), "Retro Q3 & Planung");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    workspace.settle();
    // Saving closes the sheet, and the view no longer holds it.
    EXPECT_EQ(workspace.view->renameSheet(), nullptr);
    EXPECT_EQ(workspace.state().meetingToRename(), std::nullopt);
    EXPECT_TRUE(workspace.rowOf("Retro Q3 & Planung").isValid());

    // Cancelled, the title stays and the sheet can open again.
    menu = workspace.list().menuFor(workspace.rowOf("Wochenrunde"));
    actionNamed(*menu, "Umbenennen")->trigger();
    delete menu;
    workspace.settle();
    ASSERT_NE(workspace.view->renameSheet(), nullptr);
    // Escape cancels: the sheet closes and the meeting to rename is cleared.
    QTest::keyClick(workspace.view->renameSheet(), Qt::Key_Escape);
    workspace.settle();
    EXPECT_EQ(workspace.view->renameSheet(), nullptr);
    EXPECT_EQ(workspace.state().meetingToRename(), std::nullopt);
    EXPECT_TRUE(workspace.rowOf("Wochenrunde").isValid());
}

TEST(WorkspaceView, AProjectRowOpensWithAClickAndItsAddButtonStartsAMeetingInIt) {
    ShownWorkspace workspace = library();
    // A click on a project row toggles it: the first click opens it, the second closes it.
    workspace.click(workspace.rowOf("Kunden"));
    EXPECT_THAT(workspace.lines(), testing::Contains("  - Angebot Müller"));
    workspace.click(workspace.rowOf("Kunden"));
    EXPECT_THAT(workspace.lines(), testing::Not(testing::Contains("  - Angebot Müller")));

    // A meeting is selected first so the test can show that the add button clears the selection.
    workspace.click(workspace.rowOf("Wochenrunde"));
    const QModelIndex intern = workspace.rowOf("Intern");
    // The button's rectangle is worked out from the row's rectangle and index alone.
    const QRect add = SidebarRowDelegate::buttonRect(workspace.list().visualRect(intern), intern);
    workspace.click(intern, add.center());
    EXPECT_EQ(workspace.state().selection(), std::nullopt);
    EXPECT_EQ(workspace.model().newMeeting().selectedProjectID(), workspace.projectIDs.at("Intern"));
    EXPECT_THAT(workspace.lines(), testing::Contains("[+] Intern"));
    // An empty project shows "(Keine Meetings)" under itself.
    EXPECT_THAT(workspace.lines(), testing::Contains("(Keine Meetings)"));
}

TEST(WorkspaceView, TheProjectSheetCreatesTheTrimmedNameAndStaysOpenWhenTheLibraryRefuses) {
    ShownWorkspace workspace = library();
    const QModelIndex header = workspace.rowOf("Projekte");
    // The "Projekte" heading has its own button for a new project.
    const QRect plus = SidebarRowDelegate::buttonRect(workspace.list().visualRect(header), header);
    // A click beside the button is no click on it.
    workspace.click(header, QPoint(plus.left() - 60, plus.center().y()));
    EXPECT_EQ(workspace.view->projectSheet(), nullptr);
    workspace.click(header, plus.center());
    ProjectSheet* sheet = workspace.view->projectSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->nameField()->text(), "");
    EXPECT_FALSE(sheet->createButton()->isEnabled());
    EXPECT_FALSE(sheet->errorNotice()->isVisible());
    // A name made only of spaces keeps the create button disabled.
    QTest::keyClicks(sheet->nameField(), "  ");
    EXPECT_FALSE(sheet->createButton()->isEnabled());

    // The library file cannot be replaced: the sheet stays with the name and says why.
    const auto file = workspace.harness.dataFolder() / "library.json";
    // The file is moved aside and a non-empty directory takes its name, so writing the library
    // fails with EISDIR.
    std::filesystem::rename(file, file.string() + ".bak");
    std::filesystem::create_directories(file / "blockiert");
    QTest::keyClicks(sheet->nameField(), "Neukunden ");
    ASSERT_TRUE(sheet->createButton()->isEnabled());
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    workspace.settle();
    ASSERT_EQ(workspace.view->projectSheet(), sheet);
    EXPECT_TRUE(sheet->isVisible());
    // The name stays as typed, spaces included, while the error is shown.
    EXPECT_EQ(sheet->nameField()->text(), "  Neukunden ");
    EXPECT_TRUE(sheet->errorNotice()->isVisible());
    // The notice ends with the system's text for EISDIR.
    EXPECT_TRUE(sheet->errorNotice()->text().endsWith(QString::fromLocal8Bit(std::strerror(EISDIR))))
        << sheet->errorNotice()->text().toStdString();
    EXPECT_FALSE(sheet->nameField()->isReadOnly());
    EXPECT_TRUE(sheet->createButton()->isEnabled());

    // Restores the library file so the next attempt can succeed.
    std::filesystem::remove_all(file);
    std::filesystem::rename(file.string() + ".bak", file);
    QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    // Until the library answers, the sheet holds still: the name as typed, no second creation,
    // the last failure no longer shown.
    EXPECT_EQ(workspace.view->projectSheet(), sheet);
    // While the creation is pending, the field is read-only and create is disabled.
    EXPECT_TRUE(sheet->nameField()->isReadOnly());
    EXPECT_FALSE(sheet->createButton()->isEnabled());
    EXPECT_FALSE(sheet->errorNotice()->isVisible());
    EXPECT_FALSE(sheet->nameField()->hasSelectedText()) << "a key after a failure must not replace the name";
    // Return while pending, then settle: only one project is added, as the final count of 3
    // confirms.
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    workspace.settle();
    EXPECT_EQ(workspace.view->projectSheet(), nullptr);
    EXPECT_THAT(workspace.lines(), testing::Contains("[ ] Neukunden"));
    EXPECT_EQ(workspace.lines().back(), "[ ] Neukunden");
    // The project is created with the trimmed name, and it comes last in the library and in the
    // sidebar.
    EXPECT_EQ(workspace.model().libraryState().projects.back().name, "Neukunden");

    // Opened again: empty; Escape closes it without a project.
    workspace.click(header, plus.center());
    sheet = workspace.view->projectSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->nameField()->text(), "");
    QTest::keyClicks(sheet->nameField(), "Verworfen");
    QTest::keyClick(sheet, Qt::Key_Escape);
    workspace.settle();
    EXPECT_EQ(workspace.view->projectSheet(), nullptr);
    // Escape leaves no sheet shown, and the project count stays at three: "Kunden", "Intern" and
    // "Neukunden".
    EXPECT_FALSE(workspace.state().showProject());
    EXPECT_EQ(workspace.model().libraryState().projects.size(), 3u);
}

TEST(WorkspaceView, TheDragPreviewShowsTheRowsSymbolAndTitleWithinItsWidth) {
    ShownWorkspace workspace = library();
    MeetingEntry meeting = *workspace.rows().meeting(workspace.rowOf("Retro"));
    const QPixmap small = SidebarRowDelegate::dragPreview(meeting, &workspace.list());
    // 300 characters, to check that the preview's width is capped.
    meeting.title = std::string(300, 'W');
    const QPixmap large = SidebarRowDelegate::dragPreview(meeting, &workspace.list());
    // A short title gives a preview under 200 pixels wide; the long one stays within 280. Both
    // previews have the same height.
    EXPECT_LT(small.deviceIndependentSize().width(), 200);
    EXPECT_LE(large.deviceIndependentSize().width(), 280);
    EXPECT_EQ(small.deviceIndependentSize().height(), large.deviceIndependentSize().height());
}

}  // namespace
}  // namespace varnelo::test
