#pragma once

#include "VarneloApp/viewmodel/ports/ColorScheme.hpp"

#include <QApplication>
#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <string>

namespace varnelo::test {

class ManualExecutor;

// One application object for the test process, never destroyed: Qt's input devices must not
// be torn down among the other static objects at exit. Without a display it draws offscreen;
// a test run under Xvfb sets QT_QPA_PLATFORM itself.
QApplication& application();

// Runs the tasks of `main` and Qt's queued events, deferred deletions too, until neither has
// anything left.
void settle(ManualExecutor& main);

// Replaces the whole text of `field` through its accessibility interface, as a screen reader or
// an input tool does over AT-SPI (EditableText's SetTextContents): not a keyboard edit.
void setTextAsScreenReader(QWidget& field, const QString& text);

// Writes `widget` as "<name>.png" (on an X display "<name>-x11.png") into "test-output" of the
// build folder, for a person to look at.
void saveScreenshot(QWidget& widget, const std::string& name);
// The same for a picture put together by the test (a window with its open popups).
void saveScreenshot(const QPixmap& picture, const std::string& name);
// "light" or "dark": how a screenshot names the scheme it shows.
const char* nameOf(ColorScheme scheme);

// The relative luminance of a colour on the screen (sRGB), 0 for black to 1 for white.
double luminance(const QColor& colour);
// The contrast ratio of two colours on the screen, 1 to 21, as accessibility guidelines measure
// it (text wants at least 4.5, a control's outline 3).
double contrastRatio(const QColor& first, const QColor& second);

}  // namespace varnelo::test
