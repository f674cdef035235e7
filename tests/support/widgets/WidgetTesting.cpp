/*
 * Helpers shared by the widget tests. They provide one lazily built application object and a loop
 * that drains both the test executor and Qt's event queue. They also route text edits through
 * accessibility, write screenshots only when an environment variable is set, and do the sRGB
 * luminance and contrast arithmetic used to check theme colours.
 */
#include "support/widgets/WidgetTesting.hpp"

#include "support/ManualExecutor.hpp"

#include <gtest/gtest.h>

#include <QAccessible>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace varnelo::test {

// argc and argv are static because QApplication keeps using them for its whole life; the platform
// variable is filled only when unset, and only matters before the first call creates the
// application.
QApplication& application() {
    static int argc = 1;
    static char name[] = "VarneloWidgetTests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Each round handles Qt events and deferred deletions, then runs the executor, and stops once
// runUntilIdle returns 0. The cap of 20 rounds ends tasks that keep rescheduling, and the last
// processEvents picks up events posted by the final tasks.
void settle(ManualExecutor& main) {
    for (int round = 0; round < 20; ++round) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (main.runUntilIdle() == 0) break;
    }
    QApplication::processEvents();
}

void setTextAsScreenReader(QWidget& field, const QString& text) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&field);
    // A failed ASSERT returns from this function at once, so replaceText never runs on a null
    // interface.
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->editableTextInterface(), nullptr) << "no editable text";
    ASSERT_NE(accessible->textInterface(), nullptr) << "no text";
    // Replaces from offset 0 over characterCount characters, so none of the old text remains.
    accessible->editableTextInterface()->replaceText(0, accessible->textInterface()->characterCount(), text);
}

void saveScreenshot(QWidget& widget, const std::string& name) { saveScreenshot(widget.grab(), name); }

void saveScreenshot(const QPixmap& picture, const std::string& name) {
    const char* build = std::getenv("VARNELO_TEST_BINARY_DIR");
    // Without the variable nothing is written, and the test does not fail.
    if (build == nullptr) return;
    const std::filesystem::path folder = std::filesystem::path(build) / "test-output";
    std::filesystem::create_directories(folder);
    // Drawn on an X server ("-x11") or offscreen: both are kept, side by side.
    const std::string platform = QGuiApplication::platformName() == QLatin1String("xcb") ? "-x11" : "";
    EXPECT_TRUE(picture.save(QString::fromStdString((folder / (name + platform + ".png")).string())));
}

const char* nameOf(ColorScheme scheme) { return scheme == ColorScheme::dark ? "dark" : "light"; }

double luminance(const QColor& colour) {
    // Converts an sRGB channel to linear light: 0.5 gives about 0.214, while 0.02 falls in the
    // straight part and gives 0.02 / 12.92.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// The order of the arguments does not matter; black and white give (1 + 0.05) / (0 + 0.05) = 21.
double contrastRatio(const QColor& first, const QColor& second) {
    const double one = luminance(first), other = luminance(second);
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

}  // namespace varnelo::test
