/*
 * Helpers a sheet dialog calls in order: begin sets it up and returns its layout, note, limitLines
 * and scrolling build its content, and buttons or closeButton comes last to append the closing row
 * to that layout. The widgets made here are parented to the sheet or to `parent`.
 */
#include "VarneloApp/ui/parts/SheetLayout.hpp"

#include "VarneloApp/ui/parts/CappedScrollArea.hpp"
#include "VarneloApp/ui/parts/ThemedLabel.hpp"

#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnelo::SheetLayout {

QVBoxLayout* begin(QDialog& sheet, const QString& title, int width, int spacing) {
    sheet.setWindowTitle(title);
    sheet.setWindowModality(Qt::WindowModal);
    // The dialog frees itself when closed, so callers must not use it after it closes.
    sheet.setAttribute(Qt::WA_DeleteOnClose);
    sheet.setFixedWidth(width);
    auto* layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);
    layout->addWidget(MeetingTheme::label(title, MeetingTheme::TextStyle::title2, &sheet, QFont::DemiBold));
    return layout;
}

QLabel* note(const QString& text, MeetingTheme::TextStyle style, QWidget* parent) {
    auto* label = new ThemedLabel(style, MeetingTheme::Colour::secondary, parent);
    label->setText(text);
    return label;
}

void limitLines(QLabel* label, int lines) {
    // Example: a line spacing of 17 and `lines` of 3 cap the height at 51; top alignment keeps the
    // first lines in view when the rest is clipped.
    label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * lines);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QWidget* scrolling(QWidget* content, int cap, QWidget* parent) {
    auto* area = new CappedScrollArea(content, cap, parent);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return area;
}

Buttons buttons(QDialog& sheet, QVBoxLayout* layout, const QString& confirm) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), &sheet);
    // Not auto-default, so Enter reaches the confirm button even while Cancel has focus.
    cancel->setAutoDefault(false);
    auto* button = new QPushButton(confirm, &sheet);
    button->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(button);
    layout->addLayout(row);
    // Only Cancel is wired here; the confirm button's clicked signal is left to the caller, who
    // gets the button back in Buttons.
    QObject::connect(cancel, &QPushButton::clicked, &sheet, &QDialog::reject);
    return {cancel, button};
}

QPushButton* closeButton(QDialog& sheet, QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* button = new QPushButton(QStringLiteral("Schließen"), &sheet);
    button->setDefault(true);
    row->addWidget(button);
    layout->addLayout(row);
    QObject::connect(button, &QPushButton::clicked, &sheet, &QDialog::reject);
    return button;
}

}  // namespace varnelo::SheetLayout
