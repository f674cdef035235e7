/*
 * These tests check shared UI parts in two ways: by drawing them into images and reading pixel
 * colours, and by inspecting their child widgets, accessibility text, palettes and signals. drawn
 * renders a widget at its current size, and inScheme gives one widget a scheme's palette, so a
 * test can compare both schemes without changing the whole application. Each test first calls
 * application() before creating any widget.
 */
#include "VarneloApp/ui/parts/AppButtonStyle.hpp"
#include "VarneloApp/ui/parts/AudioLevelBar.hpp"
#include "VarneloApp/ui/meeting/MeetingContentTabs.hpp"
#include "VarneloApp/ui/parts/MeetingEmptyState.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/workspace/ProjectSidebarLabel.hpp"
#include "VarneloApp/ui/parts/QuietPanel.hpp"
#include "VarneloApp/ui/parts/StatusNotice.hpp"
#include "VarneloApp/ui/parts/SymbolView.hpp"
#include "VarneloApp/ui/newmeeting/TrackMeter.hpp"

#include "support/widgets/WidgetTesting.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace varnelo {
namespace {

using test::application;

// The widget drawn into an image at its current size.
QImage drawn(QWidget& widget) {
    // Draws the widget at its current size, so a caller resizes before reading pixels at fixed
    // coordinates.
    return widget.grab().toImage();
}

// Each scheme's palette on the widget alone, as the app's palette would give it.
void inScheme(QWidget& widget, ColorScheme scheme) {
    // Only this widget gets the palette, so a test can switch schemes on it repeatedly without
    // touching the application's palette.
    widget.setPalette(MeetingTheme::palette(scheme));
}

TEST(MeetingTheme, SurfacesTakeTheGreyOfTheirScheme) {
    application();
    struct Row {
        ColorScheme scheme;
        int panel;
    };
    // The expected red channel of the panel's fill: 33 in the dark scheme and 244 in the light
    // one, allowed to differ by 1.
    for (const Row& row : {Row{ColorScheme::dark, 33}, Row{ColorScheme::light, 244}}) {
        QuietPanel panel(new QLabel(QStringLiteral("Inhalt")));
        inScheme(panel, row.scheme);
        panel.resize(300, 100);
        // Point (150, 10) lies within the 300 × 100 panel near its top, on the panel's own fill.
        const QColor middle = drawn(panel).pixelColor(150, 10);
        EXPECT_NEAR(middle.red(), row.panel, 1);
        // Equal red and blue channels mark the colour as a grey rather than a tint.
        EXPECT_EQ(middle.red(), middle.blue());
    }
    EXPECT_EQ(MeetingTheme::colour(MeetingTheme::Colour::canvas, ColorScheme::dark).red(), 23);
    EXPECT_EQ(MeetingTheme::colour(MeetingTheme::Colour::sidebar, ColorScheme::light).red(), 242);
    // The hairline is the primary colour at 8 %, not a grey: light over dark, dark over light.
    const QColor darkLine = MeetingTheme::colour(MeetingTheme::Colour::line, ColorScheme::dark);
    // Masking with 0xffffff drops the alpha, leaving the colour bits: white for the dark line,
    // with alpha close to 0.08.
    EXPECT_EQ(darkLine.rgb() & 0xffffff, 0xffffffu);
    EXPECT_NEAR(darkLine.alphaF(), 0.08, 0.005);
    EXPECT_EQ(MeetingTheme::colour(MeetingTheme::Colour::line, ColorScheme::light).rgb() & 0xffffff, 0u);
}

TEST(MeetingTheme, APanelSpansTheWidthWithItsContentAtTheLeadingEdge) {
    application();
    auto* content = new QLabel(QStringLiteral("Kurz"));
    auto* panel = new QuietPanel(content);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    window.resize(500, 200);
    window.show();
    // With zero margins, the panel spans the whole 500-pixel window even though its label is
    // short.
    EXPECT_EQ(panel->width(), 500);
    EXPECT_EQ(content->x(), QuietPanel::padding);
}

TEST(MeetingEmptyState, IsNeverLowerThanItsMinimumNorStretchedByATallPane) {
    application();
    QWidget pane;
    auto* layout = new QVBoxLayout(&pane);
    auto* empty = new MeetingEmptyState(QStringLiteral("Keine Meetings"), Symbol::waveform,
                                        QStringLiteral("Neue Meetings erscheinen hier."), &pane);
    layout->addWidget(empty);
    pane.resize(600, 900);
    pane.show();
    EXPECT_GE(empty->height(), MeetingEmptyState::lowestHeight);
    // The height must be at least lowestHeight and below 450, half of the 900-pixel pane, so the
    // empty state does not stretch.
    EXPECT_LT(empty->height(), 900 / 2);
    for (const QLabel* label : empty->findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST(AudioLevelBar, FillsItsShareOfTheWidthAndSaysTheLevel) {
    application();
    struct Row {
        double level;
        double fraction;
        QString label;
    };
    // fraction clamps to 0…1 and maps NaN to 0, but the label keeps the raw level and drops the
    // fraction of a percent: 0.427 gives 42 and 0.999 gives 99, 1.5 gives 150, −0.2 gives −20 and
    // −0.001 gives 0.
    const std::vector<Row> rows{
        {0, 0, QStringLiteral("Mikrofon, Pegel 0 Prozent")},
        {0.427, 0.427, QStringLiteral("Mikrofon, Pegel 42 Prozent")},
        {0.5, 0.5, QStringLiteral("Mikrofon, Pegel 50 Prozent")},
        {0.999, 0.999, QStringLiteral("Mikrofon, Pegel 99 Prozent")},
        {1.0, 1.0, QStringLiteral("Mikrofon, Pegel 100 Prozent")},
        {1.5, 1.0, QStringLiteral("Mikrofon, Pegel 150 Prozent")},
        {3.0, 1.0, QStringLiteral("Mikrofon, Pegel 300 Prozent")},
        {-0.2, 0.0, QStringLiteral("Mikrofon, Pegel -20 Prozent")},
        {-0.001, 0.0, QStringLiteral("Mikrofon, Pegel 0 Prozent")},
        {std::numeric_limits<double>::quiet_NaN(), 0.0, QStringLiteral("Mikrofon, Pegel 0 Prozent")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        EXPECT_DOUBLE_EQ(AudioLevelBar::fraction(row.level), row.fraction);
        AudioLevelBar bar(QStringLiteral("Mikrofon"), row.level, false);
        EXPECT_EQ(bar.accessibleName(), row.label);
    }

    // Half a bar, over the light window: dark left of the middle, only the faint track right of it.
    AudioLevelBar bar(QStringLiteral("Meeting"), 0.5, false);
    inScheme(bar, ColorScheme::light);
    bar.resize(200, AudioLevelBar::barHeight);
    const QImage half = drawn(bar);
    // In a 200-pixel bar at level 0.5, the fill ends near x = 100, so x = 60 is on the dark fill
    // and x = 140 on the light track.
    EXPECT_LT(half.pixelColor(60, 2).red(), 150);
    EXPECT_GT(half.pixelColor(140, 2).red(), 200);
    EXPECT_EQ(bar.height(), AudioLevelBar::barHeight);
}

TEST(TrackMeter, TheCaptionSaysWhatIsSecuredOrWhyNot) {
    application();
    struct Row {
        double saved;
        bool muted;
        bool disabled;
        QString caption;
    };
    // Saved seconds are shown as hh:mm:ss, so 725 s gives 00:12:05. Disabled gives "Aus" whether
    // the track is muted or not, and muted alone gives the recorder message.
    const std::vector<Row> rows{
        {125, false, false, QStringLiteral("Gesichert bis 00:02:05")},
        {725, false, false, QStringLiteral("Gesichert bis 00:12:05")},
        {0, false, false, QStringLiteral("Gesichert bis 00:00:00")},
        {125, true, false, QStringLiteral("Im Recorder stumm")},
        {125, true, true, QStringLiteral("Aus")},
        {125, false, true, QStringLiteral("Aus")},
    };
    for (const Row& row : rows) EXPECT_EQ(TrackMeter::caption(row.saved, row.muted, row.disabled), row.caption);

    // The level, saved time, muted and disabled values shown here match those passed to setState
    // below.
    TrackMeter meter(QStringLiteral("Mikrofon"), Symbol::mic, 0.7, 30, false, false);
    auto* bar = meter.findChild<AudioLevelBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_DOUBLE_EQ(bar->level(), 0.7);
    EXPECT_FALSE(bar->muted());
    meter.setState(0.7, 30, true, false);
    EXPECT_DOUBLE_EQ(bar->level(), 0.7);  // a muted track still shows its level
    EXPECT_TRUE(bar->muted());
    // A disabled track drops its bar to 0 and marks it muted, unlike a muted track, which keeps
    // its level.
    meter.setState(0.7, 30, false, true);
    EXPECT_DOUBLE_EQ(bar->level(), 0.0);
    EXPECT_TRUE(bar->muted());
}

TEST(StatusNotice, ShowsTheTextWordForWordSelectableInTheColourOfItsKind) {
    application();
    // Markup, an ampersand and quotes must appear literally, which the plain-text format
    // guarantees.
    const QString text = QStringLiteral("Speicher <b>voll</b> & Datei \"x\" fehlt");
    StatusNotice notice(text, false);
    inScheme(notice, ColorScheme::light);
    auto* label = notice.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), text);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(notice.findChild<SymbolView*>()->symbol(), Symbol::info);
    // A non-error notice shows the info symbol in the secondary colour; setNotice with true
    // switches to the exclamation mark and orange.
    EXPECT_EQ(label->palette().color(QPalette::WindowText),
              MeetingTheme::colour(MeetingTheme::Colour::secondary, ColorScheme::light));

    notice.setNotice(text, true);
    EXPECT_EQ(notice.findChild<SymbolView*>()->symbol(), Symbol::exclamationmark);
    EXPECT_EQ(label->palette().color(QPalette::WindowText),
              MeetingTheme::colour(MeetingTheme::Colour::orange, ColorScheme::light));
    // The orange of the other scheme once the appearance changes.
    inScheme(notice, ColorScheme::dark);
    EXPECT_EQ(label->palette().color(QPalette::WindowText),
              MeetingTheme::colour(MeetingTheme::Colour::orange, ColorScheme::dark));
}

TEST(MeetingContentTabs, TheSelectionIsATitleComparedExactly) {
    application();
    MeetingContentTabs tabs(QStringLiteral("Transkript"));
    const auto buttons = tabs.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 3);
    const auto checked = [&] {
        std::vector<QString> titles;
        for (const QPushButton* button : buttons) {
            if (button->isChecked()) titles.push_back(button->text());
        }
        return titles;
    };
    EXPECT_EQ(checked(), std::vector<QString>{QStringLiteral("Transkript")});
    // "transkript" differs from "Transkript" only in case, and no button is checked, so the
    // comparison is exact.
    tabs.setSelection(QStringLiteral("transkript"));
    EXPECT_TRUE(checked().empty());

    QSignalSpy picked(&tabs, &MeetingContentTabs::picked);
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    // Clicking the already selected third button again still emits picked, and the second signal
    // carries its title "Zusammenfassung".
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    ASSERT_EQ(picked.count(), 2);
    EXPECT_EQ(picked.at(1).at(0).toString(), QStringLiteral("Zusammenfassung"));
    EXPECT_EQ(checked(), std::vector<QString>{QStringLiteral("Zusammenfassung")});
    EXPECT_LE(tabs.maximumWidth(), MeetingContentTabs::widestRow);
}

TEST(ProjectSidebarLabel, ShowsItsStateAndCallsTheWorkspace) {
    application();
    ProjectSidebarLabel label(QStringLiteral("Kunden"), false, false);
    label.resize(240, 36);
    label.show();
    auto* expand = label.findChild<QPushButton*>();
    auto* add = label.findChild<QToolButton*>();
    ASSERT_NE(expand, nullptr);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(expand->accessibleName(), QStringLiteral("Kunden"));
    EXPECT_EQ(expand->accessibleDescription(), QStringLiteral("Zugeklappt"));
    EXPECT_EQ(add->accessibleName(), QStringLiteral("Neues Meeting in Kunden"));
    EXPECT_EQ(add->toolTip(), QStringLiteral("Neues Meeting in Kunden"));

    QSignalSpy toggled(&label, &ProjectSidebarLabel::toggleExpanded);
    QSignalSpy added(&label, &ProjectSidebarLabel::addMeeting);
    // Hidden, yet in its place and clickable.
    EXPECT_FALSE(label.addSymbolShown());
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(added.count(), 1);
    // A click only emits toggleExpanded; the description changes only once setExpanded reports the
    // caller's new state.
    QTest::mouseClick(expand, Qt::LeftButton);
    EXPECT_EQ(toggled.count(), 1);
    // Clicking reports; the caller's new state turns the chevron.
    EXPECT_EQ(expand->accessibleDescription(), QStringLiteral("Zugeklappt"));
    label.setExpanded(true);
    EXPECT_EQ(expand->accessibleDescription(), QStringLiteral("Aufgeklappt"));
    EXPECT_EQ(label.findChildren<SymbolView*>().front()->symbol(), Symbol::chevronDown);

    label.setTargeted(true);
    EXPECT_TRUE(label.addSymbolShown());
    label.setTargeted(false);
    EXPECT_FALSE(label.addSymbolShown());
    // Keyboard focus on the add button shows the symbol too.
    label.activateWindow();
    // The window is activated first, then the test waits up to 2000 ms for focus to arrive before
    // checking the symbol.
    add->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return add->hasFocus(); }, 2000));
    EXPECT_TRUE(label.addSymbolShown());

    const int addX = add->x();
    // A long name keeps the add button in place; the full name is the accessible name, while the
    // visible label shows different text.
    label.setName(QStringLiteral("Ein sehr langer Projektname, der nicht in die Seitenleiste passt"));
    EXPECT_EQ(add->x(), addX);
    EXPECT_EQ(expand->accessibleName(), QStringLiteral("Ein sehr langer Projektname, der nicht in die Seitenleiste passt"));
    EXPECT_NE(label.findChild<QLabel*>()->text(), expand->accessibleName());
}

TEST(ButtonStyles, SizesFollowTheirStyle) {
    application();
    QPushButton fixed(QStringLiteral("Ein sehr langer Text für eine Transkript-Aktion"));
    AppButtonStyle::apply(&fixed, AppButtonStyle::Look::transcriptAction);
    // transcriptAction gives the button a fixed size whatever its text, even this long one.
    EXPECT_EQ(fixed.size(), AppButtonStyle::transcriptActionSize);

    QPushButton narrow(QStringLiteral("Pause"));
    QPushButton wide(QStringLiteral("Aufnahme beenden und speichern"));
    AppButtonStyle::apply(&narrow, AppButtonStyle::Look::meetingControl);
    AppButtonStyle::apply(&wide, AppButtonStyle::Look::meetingControl);
    // meetingControl keeps a height of at least 34 and lets the width grow with the text.
    EXPECT_GE(narrow.sizeHint().height(), 34);
    EXPECT_GT(wide.sizeHint().width(), narrow.sizeHint().width());
}

TEST(ButtonStyles, ADisabledButtonIsDrawnFaint) {
    application();
    QPushButton button(QStringLiteral("Stopp"));
    AppButtonStyle::apply(&button, AppButtonStyle::Look::meetingControl);
    inScheme(button, ColorScheme::light);
    button.resize(120, 34);
    // The fill of a resting button over white: its grey, and fainter still while disabled.
    const auto fill = [&] {
        // The button is rendered over white so that any transparency in its fill shows. Pixel (4,
        // 17) sits at the mid-height of a 34-pixel button near its leading edge, and a larger red
        // value there means a fainter fill.
        QImage image(button.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        button.render(&image);
        return image.pixelColor(4, 17).red();
    };
    const int enabled = fill();
    button.setEnabled(false);
    const int disabled = fill();
    EXPECT_LT(enabled, 255);
    EXPECT_GT(disabled, enabled);
}

}  // namespace
}  // namespace varnelo
