#pragma once

#include "VarneloApp/viewmodel/ports/ColorScheme.hpp"

#include <QApplication>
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

}  // namespace varnelo::test
