/*
 * Renders shared widgets and the full main window in the light and dark schemes and saves each as
 * a named screenshot. Every loop applies a scheme with MeetingTheme::apply, lets the widgets pick
 * it up and then saves the result. Each test resets to the light scheme at its end, so later tests
 * start from light. The main-window test builds the real AppShell over the recorder harness,
 * together with a model setup controller and a quit coordinator, and waits for startupFinished
 * before it captures anything.
 */
#include "VarneloApp/ui/parts/AppButtonStyle.hpp"
#include "VarneloApp/ui/shell/AppShell.hpp"
#include "VarneloApp/ui/parts/AudioLevelBar.hpp"
#include "VarneloApp/ui/shell/MainWindow.hpp"
#include "VarneloApp/ui/meeting/MeetingContentTabs.hpp"
#include "VarneloApp/ui/parts/MeetingEmptyState.hpp"
#include "VarneloApp/ui/parts/MeetingSettingsButton.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/workspace/ProjectSidebarLabel.hpp"
#include "VarneloApp/ui/parts/QuietPanel.hpp"
#include "VarneloApp/ui/parts/StatusNotice.hpp"
#include "VarneloApp/ui/newmeeting/TrackMeter.hpp"
#include "VarneloApp/processing/ModelSetupController.hpp"
#include "VarneloApp/viewmodel/shell/QuitCoordinator.hpp"

#include "support/app/RecorderHarness.hpp"
#include "VarneloApp/viewmodel/shell/ScriptedQuitQuestions.hpp"
#include "support/modelhub/SmallModelHub.hpp"
#include "support/widgets/Canvas.hpp"
#include "support/widgets/WidgetTesting.hpp"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <string>

namespace varnelo {
namespace {

using test::application;
using test::Canvas;
using test::nameOf;
using test::saveScreenshot;

// Uses the same theme label the app uses for headlines, so the gallery's headings match the real
// ones.
QWidget* heading(const QString& text, QWidget* parent) {
    return MeetingTheme::label(text, MeetingTheme::TextStyle::headline, parent);
}

// Every shared component in the states that matter, on one page.
void fillGallery(QWidget& page) {
    // The layout is installed on the page and every widget is parented to the page, so the page
    // owns all of them and frees them with it.
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);

    layout->addWidget(heading(QStringLiteral("Hinweise"), &page));
    layout->addWidget(new StatusNotice(QStringLiteral("Audio wird gesichert. Die lokale KI startet nach Aufnahmeende."), false, &page));
    // A long error notice shows how wrapping looks beside the short notice above it.
    layout->addWidget(new StatusNotice(
        QStringLiteral("Lokaler Speicher konnte nicht geöffnet werden: Der Ordner „/home/nutzer/Meetings“ ist nicht "
                       "beschreibbar (Keine Berechtigung). Bereits gesichertes Audio bleibt erhalten."),
        true, &page));

    layout->addWidget(heading(QStringLiteral("Pegel"), &page));
    auto* meters = new QuietPanel(new QWidget, &page);
    // The grid goes on the panel's content widget, not on the panel itself.
    auto* grid = new QGridLayout(meters->content());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(28);
    // The three meters use different levels and flag combinations, so each of their looks appears
    // once.
    grid->addWidget(new TrackMeter(QStringLiteral("Mikrofon"), Symbol::mic, 0.62, 725, false, false), 0, 0);
    grid->addWidget(new TrackMeter(QStringLiteral("Meeting-Audio"), Symbol::speaker, 0.35, 725, true, false), 0, 1);
    grid->addWidget(new TrackMeter(QStringLiteral("Systemton"), Symbol::speaker, 0.8, 0, false, true), 0, 2);
    layout->addWidget(meters);
    auto* bars = new QVBoxLayout;
    // Bars from empty to full, followed by one bar with its third argument set.
    for (const double level : {0.0, 0.25, 0.5, 1.0}) bars->addWidget(new AudioLevelBar(QStringLiteral("Pegel"), level, false, &page));
    bars->addWidget(new AudioLevelBar(QStringLiteral("Stumm"), 0.5, true, &page));
    layout->addLayout(bars);

    layout->addWidget(heading(QStringLiteral("Bedienelemente"), &page));
    auto* controls = new QHBoxLayout;
    // "Stumm" is disabled to show the disabled look of the control style next to the enabled ones.
    for (const auto& [text, enabled] : {std::pair{"Pause", true}, std::pair{"Aufnahme beenden", true}, std::pair{"Stumm", false}}) {
        auto* button = new QPushButton(QString::fromUtf8(text), &page);
        AppButtonStyle::apply(button, AppButtonStyle::Look::meetingControl);
        button->setEnabled(enabled);
        controls->addWidget(button);
    }
    auto* selected = new QPushButton(QStringLiteral("Sprecher hervorheben"), &page);
    selected->setCheckable(true);
    // Checked, so the selected look of transcriptAction sits next to the unchecked look of the
    // next button.
    selected->setChecked(true);
    AppButtonStyle::apply(selected, AppButtonStyle::Look::transcriptAction);
    auto* plain = new QPushButton(QStringLiteral("Transkript kopieren"), &page);
    AppButtonStyle::apply(plain, AppButtonStyle::Look::transcriptAction);
    controls->addWidget(selected);
    controls->addWidget(plain);
    controls->addWidget(new MeetingSettingsButton(&page));
    // The stretch keeps the buttons at their natural width on the left.
    controls->addStretch(1);
    layout->addLayout(controls);
    layout->addWidget(new MeetingContentTabs(QStringLiteral("Transkript"), &page));

    auto* sidebar = new QHBoxLayout;
    auto* projects = new QVBoxLayout;
    projects->setSpacing(0);
    projects->addWidget(new ProjectSidebarLabel(QStringLiteral("Kunden"), false, true, &page));
    projects->addWidget(new ProjectSidebarLabel(QStringLiteral("Intern"), true, false, &page));
    // The long name is there to show how the label handles text wider than the fixed 240-pixel
    // column below.
    projects->addWidget(new ProjectSidebarLabel(
        QStringLiteral("Ein sehr langer Projektname, der nicht in die Seitenleiste passt"), false, false, &page));
    projects->addStretch(1);
    auto* projectColumn = new QWidget(&page);
    projectColumn->setFixedWidth(240);
    projectColumn->setLayout(projects);
    sidebar->addWidget(projectColumn);
    sidebar->addWidget(new MeetingEmptyState(QStringLiteral("Kein Transkript"), Symbol::textBubble,
                                             QStringLiteral("Das Transkript erscheint, sobald die lokale KI fertig ist."), &page));
    layout->addLayout(sidebar);
}

TEST(Screenshots, SharedComponentsInBothSchemes) {
    application();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        MeetingTheme::apply(scheme);
        Canvas page;
        fillGallery(page);
        // The width is fixed at 900 pixels and the height comes from sizeHint, so the whole
        // gallery fits without clipping.
        page.resize(900, page.sizeHint().height());
        page.show();
        saveScreenshot(page, std::string("components-") + nameOf(scheme));
    }
    // Resets to the light scheme so later tests don't inherit dark.
    MeetingTheme::apply(ColorScheme::light);
}

TEST(Screenshots, MainWindowInBothSchemes) {
    application();
    test::RecorderHarness harness;
    harness.make();
    ModelSetupController setup(harness.main, harness.models, test::shippedModelManifest());
    test::ScriptedQuitQuestions questions;
    QuitCoordinator quit(harness.main, questions);
    AppShell shell(harness.shared(), setup, quit, false);
    QSignalSpy finished(&shell, &AppShell::startupFinished);
    shell.show();
    // Waits for exactly one startupFinished, so the window is captured after startup rather than
    // during it.
    ASSERT_TRUE(harness.runUntil([&] { return finished.count() == 1; }));
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        MeetingTheme::apply(scheme);
        // The banner says the models are missing; the sheet is a window of its own.
        setup.setPresented(false);
        // Lets the palette change reach the window before the check and the capture.
        QCoreApplication::processEvents();
        // Confirms the applied scheme actually reached the main window's palette.
        EXPECT_EQ(MeetingTheme::schemeOf(shell.mainWindow().palette()), scheme);
        saveScreenshot(shell.mainWindow(), std::string("main-window-") + nameOf(scheme));
    }
    MeetingTheme::apply(ColorScheme::light);
}

}  // namespace
}  // namespace varnelo
