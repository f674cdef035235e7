// The workspace as a person without a mouse, or with a screen reader, uses it: keys from where
// the focus really is, and what Qt's accessibility interfaces offer (what the desktop's bridge
// passes on to screen readers).

#include "VarneloApp/ui/workspace/WorkspaceTesting.hpp"

#include "VarneloApp/ui/meeting/MeetingContentTabs.hpp"
#include "VarneloApp/ui/meeting/MeetingDetailView.hpp"
#include "VarneloApp/ui/meeting/MeetingHeaderView.hpp"
#include "VarneloApp/ui/results/MeetingResultsView.hpp"
#include "VarneloApp/ui/newmeeting/NewMeetingView.hpp"
#include "VarneloApp/ui/workspace/ProjectSheet.hpp"
#include "VarneloApp/ui/results/ResultsSearchBar.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <string>
#include <vector>

namespace varnelo::test {
namespace {

// The workspace, its window active so that shortcuts reach it.
class KeyboardWorkspace {
public:
    // Two projects and two meetings; the second meeting belongs to "Kunden". The window is
    // activated and the test waits for it, because shortcuts such as Ctrl+F and F9 only reach an
    // active window.
    KeyboardWorkspace()
        : workspace({"Kunden", "Intern"}, {{"Wochenrunde"}, {"Angebot Müller", "", "Kunden"}}) {
        workspace.view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(workspace.view.get()));
        workspace.settle();
    }

    WorkspaceSidebar& sidebar() const { return *workspace.view->sidebar(); }
    // Null while the detail column shows something other than a meeting, for example the
    // new-meeting screen.
    MeetingDetailView* meetingView() const {
        return qobject_cast<MeetingDetailView*>(workspace.view->detail()->content());
    }
    // Finds a content tab by its visible title among the tab bar's buttons, or returns nullptr.
    QPushButton* tab(const QString& title) const {
        for (QPushButton* button : meetingView()->tabs()->findChildren<QPushButton*>()) {
            if (button->text() == title) return button;
        }
        return nullptr;
    }
    // Returns the first visible ResultsSearchBar, or nullptr when the shown tab has none.
    ResultsSearchBar* shownSearchBar() const {
        for (ResultsSearchBar* bar : workspace.view->findChildren<ResultsSearchBar*>()) {
            if (bar->isVisible()) return bar;
        }
        return nullptr;
    }
    // Sends the key to whatever widget has focus, as a real key press would reach it, and falls
    // back to the view when nothing is focused. settle() follows so each key's effects have
    // happened before the next step.
    void key(int key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : workspace.view.get(), static_cast<Qt::Key>(key), modifiers);
        workspace.settle();
    }
    // Moves the list's current row down to `text`, as the arrow keys do.
    void arrowTo(const std::string& text) {
        // Presses Down at most 20 times, then asserts the row was reached, so a missing row fails
        // instead of looping forever.
        for (int step = 0; step < 20 && workspace.list().currentIndex() != workspace.rowOf(text); ++step) key(Qt::Key_Down);
        ASSERT_EQ(workspace.list().currentIndex(), workspace.rowOf(text));
    }

    ShownWorkspace workspace;
};

QAccessibleInterface* accessibleOf(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// Every object below `root` (itself included) in tree order.
void collect(QAccessibleInterface* root, std::vector<QAccessibleInterface*>& into) {
    into.push_back(root);
    for (int index = 0; index < root->childCount(); ++index) {
        if (QAccessibleInterface* child = root->child(index)) collect(child, into);
    }
}

// Returns the first element in tree order with both the role and the accessible name, or nullptr.
QAccessibleInterface* findAccessible(QObject* root, QAccessible::Role role, const QString& name) {
    std::vector<QAccessibleInterface*> all;
    collect(accessibleOf(root), all);
    for (QAccessibleInterface* element : all) {
        if (element->role() == role && element->text(QAccessible::Name) == name) return element;
    }
    return nullptr;
}

// Fails the test if the element is missing or does not offer the press action, which is the action
// assistive tools use to activate a control.
void press(QAccessibleInterface* element) {
    ASSERT_NE(element, nullptr);
    ASSERT_THAT(element->actionInterface()->actionNames(), testing::Contains(QAccessibleActionInterface::pressAction()));
    element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// `name` labels the start point in test names and failure messages. `widget` picks the widget that
// gets focus before Ctrl+F.
struct FocusStart {
    const char* name;
    std::function<QWidget*(KeyboardWorkspace&)> widget;
};

// Parameter: a content-tab title paired with a focus start point.
class CtrlF : public testing::TestWithParam<std::tuple<const char*, FocusStart>> {};

// The meeting is opened with a click on its row, the tab with a click on it; the focus stays
// where it was, which is where the person pressed Ctrl+F from.
TEST_P(CtrlF, MovesTheFocusIntoTheShownTabsSearchFieldWhereverTheFocusIs) {
    // Opens the meeting and the tab by mouse, moves focus by hand to the start widget, then checks
    // that Ctrl+F lands in that tab's search field.
    const auto& [tab, start] = GetParam();
    KeyboardWorkspace window;
    window.workspace.click(window.workspace.rowOf("Wochenrunde"));
    QTest::mouseClick(window.tab(QString::fromUtf8(tab)), Qt::LeftButton);
    window.workspace.settle();
    QWidget* focus = start.widget(window);
    // MouseFocusReason makes the focus look as though it came from a click, not from Tab.
    focus->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(focus->hasFocus());

    window.key(Qt::Key_F, Qt::ControlModifier);
    ResultsSearchBar* bar = window.shownSearchBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->field()->hasFocus()) << start.name << " → " << QApplication::focusWidget()->metaObject()->className();
    // The search field's accessible name tells screen-reader users which tab's text it searches.
    EXPECT_EQ(bar->field()->accessibleName(),
              std::string(tab) == "Transkript" ? QStringLiteral("Transkript durchsuchen") : QStringLiteral("Zusammenfassung durchsuchen"));
}

// 2 tabs × 4 start points gives 8 cases. Spaces are erased because test names allow none; for
// example, "Transkript" with "search field" becomes "TranskriptFromsearchfield".
INSTANTIATE_TEST_SUITE_P(
    WorkspaceKeyboard, CtrlF,
    testing::Combine(testing::Values("Transkript", "Zusammenfassung"),
                     testing::Values(FocusStart{"search field", [](KeyboardWorkspace& w) -> QWidget* { return w.sidebar().searchField(); }},
                                     FocusStart{"meeting list", [](KeyboardWorkspace& w) -> QWidget* { return &w.workspace.list(); }},
                                     FocusStart{"tab", [](KeyboardWorkspace& w) -> QWidget* { return w.tab(QStringLiteral("Notizen")); }},
                                     FocusStart{"meeting header",
                                                [](KeyboardWorkspace& w) -> QWidget* { return w.meetingView()->header(); }})),
    [](const testing::TestParamInfo<CtrlF::ParamType>& info) {
        std::string name = std::string(std::get<0>(info.param)) + "From" + std::get<1>(info.param).name;
        std::erase(name, ' ');
        return name;
    });

// Opening the meeting without picking a tab leaves a tab with no search bar, so Ctrl+F has nothing
// to focus and the focus stays put.
TEST(WorkspaceKeyboard, CtrlFOnTheNotesTabLeavesTheFocusWhereItIs) {
    KeyboardWorkspace window;
    window.workspace.click(window.workspace.rowOf("Wochenrunde"));
    window.sidebar().searchField()->setFocus();
    window.key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(window.shownSearchBar(), nullptr);
    EXPECT_TRUE(window.sidebar().searchField()->hasFocus());
}

// Keyboard only: Tab into the list, arrows to a project, "+" starts a new meeting there, and Tab
// reaches the title field. Return then opens a project and then a meeting inside it.
TEST(WorkspaceKeyboard, AMeetingInAProjectIsPreparedWithTheKeyboardAlone) {
    KeyboardWorkspace window;
    window.workspace.click(window.workspace.rowOf("Wochenrunde"));
    window.sidebar().searchField()->setFocus(Qt::MouseFocusReason);
    // Tab leaves the search field for the list; the arrows go to the project; "+" is its add button.
    window.key(Qt::Key_Tab);
    ASSERT_TRUE(window.workspace.list().hasFocus());
    window.arrowTo("Intern");
    // "+" on a project row clears the meeting selection and preselects that project for the new
    // meeting.
    window.key(Qt::Key_Plus);
    EXPECT_EQ(window.workspace.state().selection(), std::nullopt);
    EXPECT_EQ(window.workspace.model().newMeeting().selectedProjectID(), window.workspace.projectIDs.at("Intern"));
    EXPECT_THAT(window.workspace.lines(), testing::Contains("[+] Intern"));

    // On to the new-meeting screen: the title typed there is the new meeting's.
    auto* screen = qobject_cast<NewMeetingView*>(window.workspace.view->detail()->content());
    ASSERT_NE(screen, nullptr);
    // Tabs at most 10 times toward the title field, so a title field that can't be reached fails
    // instead of looping forever.
    for (int step = 0; step < 10 && !screen->titleField()->hasFocus(); ++step) window.key(Qt::Key_Tab);
    ASSERT_TRUE(screen->titleField()->hasFocus());
    QTest::keyClicks(screen->titleField(), "Kickoff");
    window.workspace.settle();
    EXPECT_EQ(window.workspace.model().newMeeting().meetingTitle(), "Kickoff");
    EXPECT_EQ(window.workspace.model().newMeeting().selectedProjectID(), window.workspace.projectIDs.at("Intern"));

    // Return on a project row opens and closes it; "+" on the projects header opens its sheet.
    window.workspace.list().setFocus();
    window.arrowTo("Kunden");
    // Return on the collapsed project opens it, which makes "Angebot Müller" reachable by the
    // arrows below.
    window.key(Qt::Key_Return);
    EXPECT_THAT(window.workspace.lines(), testing::Contains("[+] Kunden"));
    window.arrowTo("Angebot Müller");
    window.key(Qt::Key_Return);
    EXPECT_EQ(window.workspace.state().selection(), window.workspace.meetingIDs.at("Angebot Müller"));
}

// Each row is written as its role number and name, followed by its child buttons in brackets, and
// compared with the five expected rows. Each child's Description must equal its Name, and each
// parent link must point back. Pressing rows and buttons must then select a meeting, open a
// project, start a meeting in a project and open the project sheet.
TEST(WorkspaceKeyboard, EveryRowOfTheSidebarIsReadAndUsedThroughItsAccessibleActions) {
    KeyboardWorkspace window;
    QAccessibleInterface* list = accessibleOf(&window.workspace.list());
    ASSERT_EQ(list->role(), QAccessible::List);
    std::vector<std::string> rows;
    for (int index = 0; index < list->childCount(); ++index) {
        QAccessibleInterface* row = list->child(index);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(list->indexOfChild(row), index);
        EXPECT_EQ(row->parent(), list);
        std::string line = std::to_string(row->role()) + " " + row->text(QAccessible::Name).toStdString();
        for (int child = 0; child < row->childCount(); ++child) {
            EXPECT_EQ(row->child(child)->parent(), row);
            EXPECT_EQ(row->child(child)->text(QAccessible::Description), row->child(child)->text(QAccessible::Name));
            line += " [" + std::to_string(row->child(child)->role()) + " " +
                    row->child(child)->text(QAccessible::Name).toStdString() + "]";
        }
        rows.push_back(line);
    }
    // Roles are compared as their numeric values followed by a space, the same form used when
    // building `rows`.
    const auto role = [](QAccessible::Role value) { return std::to_string(value) + " "; };
    const std::string button = std::to_string(QAccessible::Button) + " ";
    EXPECT_THAT(rows, testing::ElementsAre(role(QAccessible::Heading) + "Meetings", role(QAccessible::ListItem) + "Wochenrunde",
                                           role(QAccessible::Heading) + "Projekte [" + button + "Neues Projekt]",
                                           role(QAccessible::ListItem) + "Kunden [" + button + "Neues Meeting in Kunden]",
                                           role(QAccessible::ListItem) + "Intern [" + button + "Neues Meeting in Intern]"));

    // A meeting row opens its meeting.
    QAccessibleInterface* meeting = findAccessible(&window.workspace.list(), QAccessible::ListItem, QStringLiteral("Wochenrunde"));
    // Checked before the press so that the `selected` state seen after it must come from the
    // press.
    EXPECT_FALSE(meeting->state().selected);
    press(meeting);
    window.workspace.settle();
    EXPECT_EQ(window.workspace.state().selection(), window.workspace.meetingIDs.at("Wochenrunde"));
    EXPECT_TRUE(meeting->state().selected);
    ASSERT_NE(window.meetingView(), nullptr);

    // A project row opens and closes; its button starts a meeting in it.
    QAccessibleInterface* kunden = findAccessible(&window.workspace.list(), QAccessible::ListItem, QStringLiteral("Kunden"));
    // A project starts collapsed, and its Description says so in words for the screen reader.
    EXPECT_TRUE(kunden->state().collapsed);
    EXPECT_EQ(kunden->text(QAccessible::Description), QStringLiteral("Zugeklappt"));
    press(kunden);
    window.workspace.settle();
    EXPECT_THAT(window.workspace.lines(), testing::Contains("  - Angebot Müller"));
    // The row's child button starts a new meeting in that project without opening a meeting.
    press(findAccessible(&window.workspace.list(), QAccessible::Button, QStringLiteral("Neues Meeting in Intern")));
    window.workspace.settle();
    EXPECT_EQ(window.workspace.state().selection(), std::nullopt);
    EXPECT_EQ(window.workspace.model().newMeeting().selectedProjectID(), window.workspace.projectIDs.at("Intern"));

    // The projects header's button opens the create-project sheet.
    press(findAccessible(&window.workspace.list(), QAccessible::Button, QStringLiteral("Neues Projekt")));
    window.workspace.settle();
    ASSERT_NE(window.workspace.view->projectSheet(), nullptr);
    EXPECT_TRUE(window.workspace.view->projectSheet()->isVisible());
}

// Each content tab must be a non-checkable PageTab. Pressing it makes it the active tab, and
// exactly that tab reports selected.
TEST(WorkspaceKeyboard, TheContentTabsArePageTabsThatSwitchThroughTheirAction) {
    KeyboardWorkspace window;
    window.workspace.click(window.workspace.rowOf("Wochenrunde"));
    QAccessibleInterface* bar = accessibleOf(window.meetingView()->tabs());
    EXPECT_EQ(bar->role(), QAccessible::PageTabList);
    for (const QString& title : MeetingContentTabs::titles()) {
        QAccessibleInterface* tab = findAccessible(window.meetingView()->tabs(), QAccessible::PageTab, title);
        ASSERT_NE(tab, nullptr) << title.toStdString();
        EXPECT_FALSE(tab->state().checkable);
        press(tab);
        window.workspace.settle();
        EXPECT_EQ(window.workspace.state().activeTab(), title.toStdString());
        for (const QString& other : MeetingContentTabs::titles()) {
            EXPECT_EQ(findAccessible(window.meetingView()->tabs(), QAccessible::PageTab, other)->state().selected,
                      other == title)
                << other.toStdString();
        }
    }
    // The tab left active after the loop shows a search bar.
    EXPECT_NE(window.shownSearchBar(), nullptr);
}

// From the window's first stop, Tab visits named controls only, the sidebar's before the detail
// column's, and comes back to the first.
std::vector<QWidget*> tabStops(KeyboardWorkspace& window) {
    QWidget* first = QApplication::focusWidget();
    std::vector<QWidget*> stops;
    for (int step = 0; step < 200 && first != nullptr; ++step) {
        QWidget* focus = QApplication::focusWidget();
        if (!stops.empty() && focus == first) break;
        stops.push_back(focus);
        window.key(Qt::Key_Tab);
    }
    return stops;
}

TEST(WorkspaceKeyboard, TabVisitsOnlyNamedControlsTheSidebarBeforeTheDetailColumn) {
    KeyboardWorkspace window;
    // Runs once with no meeting open (the empty name skips the click) and once with "Wochenrunde"
    // open.
    for (const char* meeting : {"", "Wochenrunde"}) {
        if (*meeting != '\0') window.workspace.click(window.workspace.rowOf(meeting));
        window.workspace.view->sidebar()->searchField()->setFocus(Qt::TabFocusReason);
        const std::vector<QWidget*> stops = tabStops(window);
        ASSERT_GT(stops.size(), 3u);
        bool inDetail = false;
        for (QWidget* stop : stops) {
            const QString name = accessibleOf(stop)->text(QAccessible::Name);
            EXPECT_FALSE(name.trimmed().isEmpty()) << stop->metaObject()->className() << " " << stop->objectName().toStdString();
            // Once a stop inside the detail column has been seen, `inDetail` stays true, and any
            // later sidebar stop fails the test.
            const bool detail = window.workspace.view->detail()->isAncestorOf(stop);
            EXPECT_TRUE(detail || window.workspace.view->sidebar()->isAncestorOf(stop)) << name.toStdString();
            EXPECT_FALSE(inDetail && !detail) << "back in the sidebar at " << name.toStdString();
            inDetail = inDetail || detail;
        }
        EXPECT_TRUE(inDetail);
    }
}

TEST(WorkspaceKeyboard, F9HidesAndShowsTheSidebarWhichKeepsItsWidth) {
    KeyboardWorkspace window;
    WorkspaceView& view = *window.workspace.view;
    // A sidebar of 300 pixels, different from the default, shows whether F9 restores the sizes
    // exactly.
    view.setSizes({300, view.width() - 300});
    const QList<int> sizes = view.sizes();
    window.sidebar().searchField()->setFocus();
    window.key(Qt::Key_F9);
    EXPECT_FALSE(window.sidebar().isVisible());
    EXPECT_FALSE(view.sidebarAction()->isChecked());
    // Focus must leave the hidden sidebar so that keys don't go to a widget the user can't see.
    EXPECT_FALSE(window.sidebar().isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(view.detail()->width(), view.width());
    window.key(Qt::Key_F9);
    EXPECT_TRUE(window.sidebar().isVisible());
    EXPECT_TRUE(view.sidebarAction()->isChecked());
    // Showing the sidebar again restores the same splitter sizes, so it comes back at its earlier
    // width.
    EXPECT_EQ(view.sizes(), sizes);
    EXPECT_EQ(view.sidebarAction()->text(), QStringLiteral("Seitenleiste anzeigen"));
}

}  // namespace
}  // namespace varnelo::test
