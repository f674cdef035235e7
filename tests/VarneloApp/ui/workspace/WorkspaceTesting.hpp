/*
 * Sets up a workspace window for view tests. It seeds the RecorderHarness with projects and
 * meetings from plain names, then makes the view model and opens a WorkspaceView on it, slightly
 * larger than its smallest size. The order matters: the library is seeded, then harness.make()
 * runs, then the view is created. The name-to-ID maps let tests refer to rows by title, and
 * lines() and rowOf() read the sidebar model back as text. settle() is the step between an action
 * and a check, so tests see the state after any queued work and library writes.
 */
#pragma once

#include "support/app/RecorderHarness.hpp"
#include "support/app/ScriptedMeetingQuestions.hpp"

#include "VarneloApp/qt/DesktopClipboard.hpp"
#include "VarneloApp/ui/workspace/SidebarListModel.hpp"
#include "VarneloApp/ui/workspace/SidebarListView.hpp"
#include "VarneloApp/ui/workspace/WorkspaceSidebar.hpp"
#include "VarneloApp/ui/workspace/WorkspaceView.hpp"
#include "VarneloApp/viewmodel/workspace/Workspace.hpp"
#include "support/widgets/WidgetTesting.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnelo::test {

// A workspace window over a view model whose library holds projects and meetings made here,
// shown offscreen at the window's smallest size; a meeting's confirmations are answered by the
// test.
class ShownWorkspace {
public:
    // Default member values let a brace list stop after the title, e.g. {"Retro", "",
    // std::nullopt, true} is pinned but in no project.
    struct Meeting {
        std::string title;
        std::string notes = {};
        std::optional<std::string> project = std::nullopt;
        bool pinned = false;
    };

    // Requires unique project names and unique meeting titles: a repeated title overwrites the
    // earlier ID in meetingIDs.
    ShownWorkspace(const std::vector<std::string>& projects, const std::vector<Meeting>& meetings) {
        // Runs before the harness and any widget are made.
        application();
        // IDs are made before seeding so a meeting can name its project and get that project's ID.
        for (const std::string& name : projects) projectIDs[name] = Uuid::random();
        harness.seedLibrary([&](LibrarySnapshot& snapshot) {
            for (const std::string& name : projects) snapshot.projects.push_back({projectIDs[name], name});
            for (const Meeting& meeting : meetings) {
                MeetingEntry entry;
                entry.id = Uuid::random();
                entry.title = meeting.title;
                entry.notes = meeting.notes;
                entry.pinned = meeting.pinned;
                // Every seeded meeting is in the completed state.
                entry.state = std::string(MeetingEntry::completed);
                // at() throws std::out_of_range if a meeting names a project that is not in the
                // list.
                if (meeting.project) entry.projectID = projectIDs.at(*meeting.project);
                meetingIDs[meeting.title] = entry.id;
                snapshot.meetings.push_back(entry);
            }
        });
        // Builds the view model from the seeded library, so it must come after seedLibrary and
        // before the view.
        harness.make();
        view = std::make_unique<WorkspaceView>(
            harness.model(), MeetingViewServices{harness.main, questions, clipboard, harness.transcriptDisplay});
        // The smallest size plus 200 by 150 pixels.
        view->resize(WorkspaceView::smallestSize.width() + 200, WorkspaceView::smallestSize.height() + 150);
        view->show();
        // Settled so the constructor returns with the library shown in the sidebar.
        settle();
    }
    // The view is destroyed before the harness, the questions and the clipboard it was given
    // references to.
    ~ShownWorkspace() { view.reset(); }

    // Runs the view model's tasks and Qt's queued events until neither has anything left.
    // Library writes included, as a person sees the window once the disk has answered.
    void settle() {
        // The first pass runs queued work so pending writes are issued. settleWrites then finishes
        // them, and the second pass delivers their results to the view. EXPECT_TRUE marks a write
        // that could not be settled.
        test::settle(harness.main);
        EXPECT_TRUE(harness.settleWrites());
        test::settle(harness.main);
    }

    // Valid only while the view exists.
    SidebarListView& list() const { return *view->sidebar()->list(); }
    SidebarListModel& rows() const { return list().sidebarModel(); }
    Workspace& state() const { return view->state(); }
    RecorderViewModel& model() { return harness.model(); }

    // The rows as text: "## heading", "- meeting" ("  - " under a project), "(empty text)",
    // "[+] project" / "[ ] project".
    std::vector<std::string> lines() const {
        std::vector<std::string> lines;
        for (int row = 0; row < rows().rowCount(); ++row) {
            const QModelIndex index = rows().index(row);
            const SidebarRow& shown = *rows().row(index);
            const std::string text = index.data(Qt::DisplayRole).toString().toStdString();
            switch (shown.kind) {
                case SidebarRow::Kind::heading:
                case SidebarRow::Kind::projectsHeader: lines.push_back("## " + text); break;
                case SidebarRow::Kind::emptySection:
                case SidebarRow::Kind::emptyProject: lines.push_back("(" + text + ")"); break;
                case SidebarRow::Kind::meeting: lines.push_back((shown.indented ? "  - " : "- ") + text); break;
                case SidebarRow::Kind::project: lines.push_back((shown.expanded ? "[+] " : "[ ] ") + text); break;
            }
        }
        return lines;
    }

    // The row showing `text` (a meeting's title or a project's name).
    QModelIndex rowOf(const std::string& text) const {
        for (int row = 0; row < rows().rowCount(); ++row) {
            const QModelIndex index = rows().index(row);
            if (index.data(Qt::DisplayRole).toString().toStdString() == text) return index;
        }
        return {};
    }

    // With no point given, clicks 40 pixels in from the row's left edge at its vertical centre.
    // Pass `at` to hit a particular spot such as the delegate's button. Settles afterwards.
    void click(const QModelIndex& index, std::optional<QPoint> at = std::nullopt) {
        const QRect rect = list().visualRect(index);
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, at.value_or(QPoint(rect.left() + 40, rect.center().y())));
        settle();
    }

    RecorderHarness harness;
    ScriptedMeetingQuestions questions;
    DesktopClipboard clipboard;
    std::map<std::string, Uuid> projectIDs;
    std::map<std::string, Uuid> meetingIDs;
    std::unique_ptr<WorkspaceView> view;
};

}  // namespace varnelo::test
