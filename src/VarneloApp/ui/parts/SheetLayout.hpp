#pragma once

#include "VarneloApp/ui/parts/MeetingTheme.hpp"

#include <QString>

class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The shape every sheet shares: a window-modal dialog of a fixed width,
// padded by 28, opened by a heading in the second title size and closed by a row of flexible
// space and its buttons ("Abbrechen" with Escape and the default button, or "Schließen" alone).
namespace varnelo::SheetLayout {

constexpr int padding = 28;

// Makes `sheet` window-modal, deleted when closed, `width` wide, with the heading `title`;
// returns its layout, `spacing` between items.
QVBoxLayout* begin(QDialog& sheet, const QString& title, int width, int spacing);
// A secondary, word-wrapped plain-text line.
QLabel* note(const QString& text, MeetingTheme::TextStyle style, QWidget* parent);
// Limits a word-wrapped label to its first `lines` lines.
void limitLines(QLabel* label, int lines);
// `content` in a vertically scrolling area as tall as it is, at most `cap`.
QWidget* scrolling(QWidget* content, int cap, QWidget* parent);
struct Buttons {
    QPushButton* cancel;
    QPushButton* confirm;
};
// Ends the sheet with "Abbrechen" (rejects, also on Escape) and `confirm` as the default button.
Buttons buttons(QDialog& sheet, QVBoxLayout* layout, const QString& confirm);
// Ends the sheet with "Schließen" alone, on Escape too.
QPushButton* closeButton(QDialog& sheet, QVBoxLayout* layout);

}  // namespace varnelo::SheetLayout
