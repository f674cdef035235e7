#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// The named styles of the set-up screens, made from the desktop's palette and font.
namespace varnelo::SetupStyle {

enum class TextStyle { body, title2, callout, caption };

// A label for text that comes from outside the code (model titles, error messages): shown as
// plain text, never interpreted as markup.
QLabel* label(const QString& text, TextStyle style, QWidget* parent = nullptr);
// Greys the label's text like secondary information.
void makeSecondary(QLabel* label);
QColor secondaryColour(const QWidget* widget);
QColor green();
QColor red();

}  // namespace varnelo::SetupStyle
