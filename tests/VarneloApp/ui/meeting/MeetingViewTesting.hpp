#pragma once

#include "support/app/RecorderHarness.hpp"
#include "support/app/RecordingClipboard.hpp"
#include "support/app/ScriptedMeetingQuestions.hpp"
#include "support/app/SeededMeetings.hpp"

#include "VarneloApp/ui/meeting/MeetingDetailView.hpp"
#include "VarneloApp/ui/meeting/MeetingHeaderView.hpp"
#include "support/MachineTimeZone.hpp"
#include "support/widgets/WidgetTesting.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varnelo::test {

// A participant's name as long as names may be: 100 characters.
inline const std::string hundredCharacterName =
    "Maximiliane Alexandra Freifrau von Hohenberg-Schwarzenfels zu Lichtenstein und Drachenburg am Rhein.";

// Meetings seeded through the core into the harness's data folder, and the pane of one of
// them, shown offscreen; its confirmations answered by the test. Dates print in Berlin time.
class ShownMeeting {
public:
    ShownMeeting() {
        application();
        harness.seedLibrary([this](LibrarySnapshot& library) { library.projects.push_back(project); });
        const auto recorded = seed.record(finished, {AudioSource::microphone, AudioSource::meeting}, 25);
        MeetingEntry entry = SeededMeetings::entryOf(finished, MeetingEntry::completed, recorded);
        entry.title = "Kundengespräch Müller & Partner";
        entry.createdAt = Date::fromUnixSeconds(1797270090);
        entry.notes = "Angebot bis Freitag";
        entry.projectID = project.id;
        seed.enter(entry);
    }
    ~ShownMeeting() { view.reset(); }

    // A finished meeting without audio entered after the others, as `change` makes it; before
    // the view model is made.
    Uuid enter(const std::function<void(MeetingEntry&)>& change) {
        MeetingEntry entry = SeededMeetings::entryOf(Uuid::random(), MeetingEntry::completed, {});
        change(entry);
        seed.enter(entry);
        return entry.id;
    }

    // The view model, and the pane of `meeting`.
    void show(const Uuid& meeting) {
        if (!harness.shared()) harness.make();
        view.reset();
        view = std::make_unique<MeetingDetailView>(
            harness.model(), *harness.model().libraryState().meeting(meeting),
            MeetingDetail::TabBinding{[this] { return tab; }, [this](const std::string& chosen) { tab = chosen; }},
            MeetingViewServices{harness.main, questions, clipboard, harness.transcriptDisplay});
        view->resize(900, 900);
        view->show();
        settle();
    }

    // Runs the view model's tasks and Qt's queued events until neither has anything left.
    // Library writes included, as a person sees the window once the disk has answered.
    void settle() {
        test::settle(harness.main);
        EXPECT_TRUE(harness.settleWrites());
        test::settle(harness.main);
    }

    // The actions menu as it opens now: "title" for an enabled item, "(title)" for a disabled
    // one, "—" for a divider, "title >" for a submenu.
    std::vector<std::string> menu() {
        QMenu* menu = view->header()->actionsMenu();
        Q_EMIT menu->aboutToShow();
        std::vector<std::string> lines;
        for (QAction* action : menu->actions()) {
            const std::string text = action->text().toStdString();
            if (action->isSeparator()) lines.push_back("—");
            else if (action->menu() != nullptr) lines.push_back(text + " >");
            else lines.push_back(action->isEnabled() ? text : "(" + text + ")");
        }
        return lines;
    }
    QAction* menuAction(const std::string& title) {
        QMenu* menu = view->header()->actionsMenu();
        Q_EMIT menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            if (action->text().toStdString() == title) return action;
        }
        return nullptr;
    }

    MachineTimeZone berlin{"Europe/Berlin"};
    RecorderHarness harness;
    SeededMeetings seed{harness};
    ScriptedMeetingQuestions questions;
    RecordingClipboard clipboard;
    MeetingProject project{Uuid::random(), "Kunden"};
    Uuid finished = Uuid::random();
    std::string tab = "Notizen";
    std::unique_ptr<MeetingDetailView> view;
};

}  // namespace varnelo::test
