#pragma once

#include "VarneloApp/ui/parts/MeetingTheme.hpp"

#include <QString>

class QLabel;
class QWidget;

namespace varnelo {

// The rows of the settings window's grouped form: a label at the leading edge with its control
// at the trailing edge, and the small notes under them.
class SettingsRow {
public:
    // The label (plain text) and the control on one row; the control's accessible name is the
    // label unless it has one.
    static QWidget* labelled(const QString& label, QWidget* control, QWidget* parent);
    // A wrapping note, caption size unless told otherwise, in the secondary colour.
    static QLabel* note(const QString& text, QWidget* parent,
                        MeetingTheme::TextStyle style = MeetingTheme::TextStyle::caption);
};

}  // namespace varnelo
