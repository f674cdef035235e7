/*
 * Screenshot tests that draw the meeting pane in the light and dark schemes: a finished meeting
 * with and without its actions menu open, a meeting with a hundred-character participant at a
 * narrow width, and the controls of a running recording. Each test shows a meeting through
 * ShownMeeting, applies each scheme and settles before saving, then goes back to light because the
 * theme is global. saveWithMenuOpen joins the pane and its popup windows into one picture.
 */
#include "VarneloApp/ui/meeting/MeetingViewTesting.hpp"

#include "VarneloApp/viewmodel/recorder/RecordingSteps.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/newmeeting/RecordingControlsView.hpp"

#include <gtest/gtest.h>

#include <QPainter>
#include <QToolButton>

#include <string>

namespace varnelo::test {
namespace {

// The pane with its actions menu (and the project submenu) open, as one picture: popups are
// windows of their own, so each is drawn where it opened.
void saveWithMenuOpen(ShownMeeting& shown, const std::string& name) {
    MeetingDetailView& view = *shown.view;
    QMenu* menu = view.header()->actionsMenu();
    view.header()->openMenu();
    shown.settle();
    QMenu* projects = nullptr;
    // Each action that has a submenu is made active and its submenu opened, so `projects` ends as
    // the last such submenu.
    for (QAction* action : menu->actions()) {
        if (action->menu() == nullptr) continue;
        menu->setActiveAction(action);
        projects = action->menu();
        // To the left, where the pane has room.
        projects->popup(menu->mapToGlobal(menu->actionGeometry(action).topLeft()) -
                        QPoint(projects->sizeHint().width(), 0));
    }
    shown.settle();
    // Without any submenu this fails and returns from the helper before anything is drawn.
    ASSERT_NE(projects, nullptr);
    // The area starts as the pane's screen rectangle and grows to cover each popup; a submenu
    // opened left of the pane widens it leftward and shifts the pane right within the picture.
    QRect area(view.mapToGlobal(QPoint(0, 0)), view.size());
    for (QMenu* popup : {menu, projects}) area |= popup->geometry();
    // Whatever the pane and popups don't cover stays transparent.
    QPixmap picture(area.size());
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.drawPixmap(view.mapToGlobal(QPoint(0, 0)) - area.topLeft(), view.grab());
        for (QMenu* popup : {menu, projects}) painter.drawPixmap(popup->pos() - area.topLeft(), popup->grab());
    }
    saveScreenshot(picture, name);
    // The submenu closes before its parent, and settling leaves the next scheme with no menu open.
    projects->hide();
    menu->hide();
    shown.settle();
}

TEST(MeetingViewScreenshots, AFinishedMeetingWithItsMenuOpenInBothSchemes) {
    ShownMeeting shown;
    shown.show(shown.finished);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        MeetingTheme::apply(scheme);
        // Settling after the theme change lets the restyle finish before the grab.
        shown.settle();
        saveScreenshot(*shown.view, std::string("meeting-view-") + nameOf(scheme));
        saveWithMenuOpen(shown, std::string("meeting-header-menu-") + nameOf(scheme));
    }
    MeetingTheme::apply(ColorScheme::light);
}

TEST(MeetingViewScreenshots, AMeetingWithAHundredCharacterParticipantInBothSchemes) {
    ShownMeeting shown;
    // This entry has to exist before the first show, which builds the view model.
    const Uuid meeting = shown.enter([](MeetingEntry& entry) {
        entry.metadata = MeetingMetadata{};
        entry.metadata->participants = {"Anna Nowak", hundredCharacterName, "Ben Schulz", "Carla Müller-Lüdenscheidt",
                                        "Deniz Yılmaz"};
        entry.notes = "Budget 5\u00A0000 € bestätigt.\nNächster Termin: Freitag.";
    });
    shown.show(meeting);
    // The smallest window's detail column beside the widest sidebar.
    shown.view->resize(560, 1000);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        MeetingTheme::apply(scheme);
        shown.settle();
        saveScreenshot(*shown.view, std::string("meeting-long-participant-") + nameOf(scheme));
    }
    MeetingTheme::apply(ColorScheme::light);
}

TEST(MeetingViewScreenshots, TheRecordingControlsInBothSchemes) {
    ShownMeeting shown;
    auto& model = RecordingSteps::ready(shown.harness);
    model.sources().setSelectedMicrophone("");
    ASSERT_TRUE(RecordingSteps::start(shown.harness));
    RecordingSteps::answerPreviews(shown.harness);
    // It is safe to dereference here only because starting succeeded above.
    const Uuid meeting = *model.recording().activeSessionID();
    FakeRecordingCapture& capture = *shown.harness.capture();
    // Three chunks per source, at 0, 10 and 20.
    for (int chunk = 0; chunk < 3; ++chunk) {
        capture.commit(AudioSource::microphone, chunk * 10.0, 10);
        capture.commit(AudioSource::meeting, chunk * 10.0, 10);
    }
    shown.show(meeting);
    // Muting after the pane is shown makes the pane display the muted state.
    RecordingSteps::toggle(shown.harness, &RecordingSession::toggleMute);
    // The level events are settled before any grab, so the meters show 0.6 and 0.35.
    capture.emit(CaptureEvent::level(AudioSource::microphone, 0.6));
    capture.emit(CaptureEvent::level(AudioSource::meeting, 0.35));
    shown.settle();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        MeetingTheme::apply(scheme);
        shown.settle();
        saveScreenshot(*shown.view, std::string("meeting-recording-") + nameOf(scheme));
    }
    MeetingTheme::apply(ColorScheme::light);
}

}  // namespace
}  // namespace varnelo::test
