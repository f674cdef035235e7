/*
 * Builds the two row shapes of the settings form: a body label with a stretch and then the
 * control, and a wrapping secondary-coloured note.
 */
#include "VarneloApp/ui/settings/SettingsRow.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

namespace varnelo {

QWidget* SettingsRow::labelled(const QString& label, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel* text = MeetingTheme::label(label, MeetingTheme::TextStyle::body, row);
    // Lets the label's mnemonic move focus to the control.
    text->setBuddy(control);
    layout->addWidget(text);
    layout->addStretch(1);
    // Moves the control into the row, so it lives and dies with the row.
    control->setParent(row);
    layout->addWidget(control);
    // Keeps a name the caller already set, as the appearance pane does for its checkbox.
    if (control->accessibleName().isEmpty()) control->setAccessibleName(label);
    return row;
}

QLabel* SettingsRow::note(const QString& text, QWidget* parent, MeetingTheme::TextStyle style) {
    QLabel* note = MeetingTheme::label(text, style, parent);
    MeetingTheme::makeSecondary(note);
    note->setWordWrap(true);
    return note;
}

}  // namespace varnelo
