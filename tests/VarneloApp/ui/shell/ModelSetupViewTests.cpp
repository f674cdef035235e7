/*
 * Tests the model setup sheet and its banner by rendering hand-built ModelSetupState values or by
 * driving a real ModelSetupController with keys and clicks. Each state starts from the shipped
 * manifest's models and is changed per case, and the widgets' visible labels, buttons, progress
 * bar and banner are compared with the expected text. The `shown` helpers read what a user would
 * see: visible child widgets, with buttons in left-to-right order. The keyboard tests share a
 * test::ManualExecutor with the controller, so results queued to the main thread arrive only when
 * the test runs that executor.
 */
#include "VarneloApp/ui/shell/ModelSetupBanner.hpp"
#include "VarneloApp/ui/shell/ModelSetupView.hpp"

#include "support/ManualExecutor.hpp"
#include "support/modelhub/SmallModelHub.hpp"
#include "support/widgets/WidgetTesting.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace varnelo {
namespace {

using test::application;
using test::saveScreenshot;

// Collects every descendant of the given type that would be visible if `parent` were shown.
// isVisibleTo is relative to `parent`, so this also works for a sheet that was never shown.
template <class Widget>
std::vector<Widget*> shown(QWidget& parent) {
    std::vector<Widget*> widgets;
    for (Widget* widget : parent.findChildren<Widget*>()) {
        if (widget->isVisibleTo(&parent)) widgets.push_back(widget);
    }
    return widgets;
}

// Labels come out in findChildren order, not layout order, so callers either sort the result or
// only test membership.
std::vector<std::string> shownLabels(QWidget& parent) {
    std::vector<std::string> texts;
    for (const QLabel* label : shown<QLabel>(parent)) texts.push_back(label->text().toStdString());
    return texts;
}

// The buttons shown, in layout order, with "*" after the default one and "(aus)" after a
// disabled one.
std::vector<std::string> shownButtons(QWidget& parent) {
    std::vector<QPushButton*> buttons = shown<QPushButton>(parent);
    // Buttons are ordered by their x position, which gives layout order only when they sit in one
    // row. std::sort is not stable, so two buttons at the same x have no fixed order.
    std::sort(buttons.begin(), buttons.end(), [](const QPushButton* a, const QPushButton* b) { return a->x() < b->x(); });
    std::vector<std::string> texts;
    for (const QPushButton* button : buttons) {
        // For example, a default button that is disabled reads "Erneut versuchen*(aus)".
        texts.push_back(button->text().toStdString() + (button->isDefault() ? "*" : "") + (button->isEnabled() ? "" : "(aus)"));
    }
    return texts;
}

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Only `models` is filled, from the shipped manifest with "huggingface.co" as host. Every other
// field keeps its default, so each case sets only the fields it needs.
ModelSetupState publishedState() {
    ModelSetupState state;
    state.models = InstallableModel::load(test::shippedModelManifest(), "huggingface.co");
    return state;
}

// Compared with the sheet's label text character for character, including the comma decimal
// separators.
const std::string description =
    "Für Transkription, Sprechererkennung und Zusammenfassungen benötigt die App drei lokale Modelle. Einmalig etwa "
    "3,35 GB herunterladen, danach offline arbeiten.";
const std::string footer =
    "Die Modelle werden von Hugging Face geladen und auf Integrität geprüft. Audio, Transkripte und Notizen bleiben auf "
    "deinem Computer.";
const std::string missingCatalog = "Der Modellkatalog fehlt. Bitte die App erneut laden.";

// For each face the state is changed and rendered into both widgets. The sorted visible labels
// must equal title, description, the model rows (only when models exist), the face's extra texts
// and the footer. Buttons must match in order, a progress bar must exist only while running, and
// the banner must be visible only when `banner` is non-empty. Screenshots are saved for every
// face.
TEST(ModelSetupView, EachStateOfTheSetUpHasItsFace) {
    application();
    test::ManualExecutor main;
    // Only the drawing is under test here; the controller is the target of the buttons.
    ModelSetupController setup(main, "/nonexistent/Models", std::nullopt);
    ModelSetupView sheet(setup);
    ModelSetupBanner banner(setup);
    sheet.show();
    banner.show();

    // `state` changes the published state into this face. `buttons` uses the shownButtons
    // notation.
    struct Face {
        std::string name;
        std::function<void(ModelSetupState&)> state;
        std::string title;
        std::vector<std::string> between;  // texts between the model list and the footer
        std::vector<std::string> buttons;
        std::string banner;  // empty: no banner
    };
    const std::string waiting = "Modelle für die lokale KI fehlen oder müssen geprüft werden.";
    const std::string installing = "Lokale KI wird eingerichtet …";
    const std::vector<Face> faces{
        {"catalog-failed",
         [](ModelSetupState& state) {
             // With no models, the row texts are left out of the expected labels, and the default
             // "Erneut versuchen" shows disabled.
             state.models.clear();
             state.error = missingCatalog;
         },
         "Tessivo einrichten", {missingCatalog}, {"Schließen", "Erneut versuchen*(aus)"}, waiting},
        {"missing", [](ModelSetupState&) {}, "Tessivo einrichten", {}, {"Schließen", "Modelle herunterladen*"}, waiting},
        {"started",
         [](ModelSetupState& state) { state.isRunning = true; },
         "Tessivo einrichten", {"0 Byte von 3,35 GB geladen"}, {"Im Hintergrund weiterladen", "Pausieren"}, installing},
        {"downloading",
         [](ModelSetupState& state) {
             state.isRunning = true;
             // The completed transcription model counts with its full 742,1 MB. With 50,000,000
             // bytes of the current model, that gives the expected "792,1 MB von 3,35 GB geladen".
             state.completed = {"nemotron-asr"};
             state.current = ModelInstallProgress{"diarization", 50'000'000, false, false};
         },
         "Tessivo einrichten", {"792,1 MB von 3,35 GB geladen"}, {"Im Hintergrund weiterladen", "Pausieren"}, installing},
        {"checking",
         [](ModelSetupState& state) {
             state.isRunning = true;
             state.completed = {"nemotron-asr", "diarization"};
             // Here the third field is true, and the sheet shows "Modell wird geprüft …" instead
             // of a byte count.
             state.current = ModelInstallProgress{"summary", 2'497'280'256, true, false};
         },
         "Tessivo einrichten", {"Modell wird geprüft …"}, {"Im Hintergrund weiterladen", "Pausieren"}, installing},
        {"paused",
         [](ModelSetupState& state) {
             // Paused without isRunning, so no progress bar is shown and the banner shows the
             // waiting text.
             state.paused = true;
             state.completed = {"nemotron-asr"};
         },
         "Tessivo einrichten", {"Download pausiert. Bereits geladene Daten bleiben erhalten."},
         {"Schließen", "Erneut versuchen*"}, waiting},
        {"failed",
         [](ModelSetupState& state) { state.error = "Zu wenig freier Speicher für Zusammenfassung. Bitte mindestens 2,6 GB freigeben."; },
         "Tessivo einrichten", {"Zu wenig freier Speicher für Zusammenfassung. Bitte mindestens 2,6 GB freigeben."},
         {"Schließen", "Erneut versuchen*"}, waiting},
        {"ready",
         [](ModelSetupState& state) { state.completed = {"nemotron-asr", "diarization", "summary"}; },
         "Lokale KI ist bereit", {}, {"Schließen", "Prüfen und reparieren", "Fertig*"}, ""},
    };
    // Pairs of model name and size, in the form the sheet shows them.
    const std::vector<std::string> rows{"Transkription", "742,1 MB", "Sprechererkennung", "107 MB", "Zusammenfassung", "2,5 GB"};
    for (const Face& face : faces) {
        SCOPED_TRACE(face.name);
        ModelSetupState state = publishedState();
        face.state(state);
        sheet.render(state);
        banner.render(state);

        std::vector<std::string> expected{face.title, description};
        // Uses the state after the face's change, so catalog-failed, which clears the models,
        // expects no rows.
        if (!state.models.empty()) expected.insert(expected.end(), rows.begin(), rows.end());
        expected.insert(expected.end(), face.between.begin(), face.between.end());
        expected.push_back(footer);
        std::vector<std::string> labels = shownLabels(sheet);
        // Sorting both sides turns this into an order-free comparison that still counts
        // duplicates.
        std::sort(labels.begin(), labels.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(labels, expected);
        EXPECT_EQ(shownButtons(sheet), face.buttons);
        // The progress bar exists only while isRunning is set.
        EXPECT_EQ(shown<QProgressBar>(sheet).size(), state.isRunning ? 1u : 0u);
        EXPECT_EQ(banner.isVisible(), !face.banner.empty());
        if (!face.banner.empty()) {
            EXPECT_TRUE(contains(shownLabels(banner), face.banner));
            // The banner has a single button, whose text depends on whether a run is in progress.
            EXPECT_EQ(shownButtons(banner), std::vector<std::string>{state.isRunning ? "Fortschritt anzeigen" : "Modelle einrichten"});
        }
        saveScreenshot(sheet, "model-setup-sheet-" + face.name);
        if (banner.isVisible()) {
            // In the app the banner spans the main window.
            banner.resize(760, banner.sizeHint().height());
            saveScreenshot(banner, "model-setup-banner-" + face.name);
        }
    }
}

// Byte counts of several gigabytes do not fit in an int. The bar is checked to show them scaled
// onto progressSteps, with its maximum always progressSteps.
TEST(ModelSetupView, TheProgressBarCountsGigabytesWithoutOverflow) {
    application();
    test::ManualExecutor main;
    ModelSetupController setup(main, "/nonexistent/Models", std::nullopt);
    ModelSetupView sheet(setup);
    // The bar exists before any render and without the sheet being shown, so findChild is used
    // instead of `shown`.
    QProgressBar* bar = sheet.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    struct Case {
        std::set<std::string> completed;
        std::optional<ModelInstallProgress> current;
        int value;
    };
    // The second case's current bytes are 3,000,000,000 minus 849,102,592, the two completed
    // models' sizes. The expected 8965 is the ratio, about 0.8965, scaled to the bar's steps. When
    // every model is completed, the bar is at its maximum.
    const std::vector<Case> cases{
        {{}, std::nullopt, 0},
        // 3,000,000,000 of 3,346,382,848 bytes: beyond the range of an int on both sides.
        {{"nemotron-asr", "diarization"}, ModelInstallProgress{"summary", 3'000'000'000 - 849'102'592, false, false}, 8965},
        {{"nemotron-asr", "diarization", "summary"}, std::nullopt, ModelSetupView::progressSteps},
    };
    for (const Case& item : cases) {
        ModelSetupState state = publishedState();
        state.isRunning = true;
        state.completed = item.completed;
        state.current = item.current;
        sheet.render(state);
        EXPECT_EQ(bar->value(), item.value);
        EXPECT_EQ(bar->maximum(), ModelSetupView::progressSteps);
    }
    // No models: nothing to divide by.
    ModelSetupState empty;
    empty.isRunning = true;
    sheet.render(empty);
    EXPECT_EQ(bar->value(), 0);
}

TEST(ModelSetupView, MessagesAreShownAsPlainTextThatCanBeSelected) {
    application();
    test::ManualExecutor main;
    ModelSetupController setup(main, "/nonexistent/Models", std::nullopt);
    ModelSetupView sheet(setup);
    ModelSetupState state = publishedState();
    // A newline and HTML tags in the message test that the text is shown exactly as given and not
    // read as markup.
    state.error = "Download nicht verfügbar (HTTP 404).\n<b>Bitte</b> später erneut versuchen.";
    sheet.render(state);
    const auto labels = shown<QLabel>(sheet);
    const auto error = std::find_if(labels.begin(), labels.end(), [&](QLabel* label) {
        return label->text().toStdString() == *state.error;
    });
    ASSERT_NE(error, labels.end());
    // Checks every label, hidden ones included, so no later message can be shown as rich text.
    for (const QLabel* label : sheet.findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE((*error)->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE((*error)->textInteractionFlags() & Qt::TextSelectableByKeyboard);
}

// A real download from the small hub. A banner click presents the sheet, Return starts the run, a
// second Return must neither stop nor pause it, and Escape hides the sheet while the run keeps
// going. Running the main executor then finishes the run and hides the banner. The server must see
// exactly three requests.
TEST(ModelSetupView, ReturnStartsTheDownloadEscapeClosesAndTheRunGoesOn) {
    application();
    test::SmallModelHub hub;
    test::ManualExecutor main;
    ModelSetupController setup(main, hub.folder() / "Models", hub.manifest(), hub.settings());
    ModelSetupView sheet(setup);
    ModelSetupBanner banner(setup);
    banner.show();
    EXPECT_FALSE(sheet.isVisible());

    // Before any run, the banner shows exactly one button ("Modelle einrichten"), so front() is
    // that button.
    QTest::mouseClick(shown<QPushButton>(banner).front(), Qt::LeftButton);
    EXPECT_TRUE(setup.state().isPresented);
    EXPECT_TRUE(sheet.isVisible());

    // The run's end reaches the sheet only when the main thread runs: it is running until then.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_TRUE(setup.state().isRunning);
    EXPECT_TRUE(contains(shownLabels(banner), "Lokale KI wird eingerichtet …"));
    // Return in the running state presses nothing.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_TRUE(setup.state().isRunning);
    EXPECT_FALSE(setup.state().paused);

    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(setup.state().isPresented);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(setup.state().isRunning);
    // Runs queued main-thread work until the run ends, failing after 60 seconds.
    ASSERT_TRUE(main.runUntil([&] { return !setup.state().isRunning; }, std::chrono::seconds(60)));
    EXPECT_TRUE(setup.state().ready());
    EXPECT_FALSE(banner.isVisible());
    EXPECT_EQ(hub.server().requestCount(), 3u);
}

// With no manifest the controller reports missingCatalog by itself, with no render call. Its
// "Erneut versuchen" button is the disabled default, so Return starts nothing.
TEST(ModelSetupView, WithoutACatalogReturnDoesNothingAndEscapeCloses) {
    application();
    test::ManualExecutor main;
    ModelSetupController setup(main, "/nonexistent/Models", std::nullopt);
    ModelSetupView sheet(setup);
    setup.setPresented(true);
    ASSERT_TRUE(sheet.isVisible());
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_FALSE(setup.state().isRunning);
    EXPECT_EQ(setup.state().error, missingCatalog);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(setup.state().isPresented);
}

}  // namespace
}  // namespace varnelo
