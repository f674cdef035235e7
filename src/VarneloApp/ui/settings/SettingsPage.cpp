/*
 * Gives the settings panes a shared base: a zero-margin column that each pane fills through
 * column() and addButtonRow, one message line, and a show handler that reloads and redraws the
 * pane. A pane calls addMessage once before anything calls showMessage, always implements render,
 * and overrides load when it reads stored state. showEvent runs load, then render, then the base
 * handler.
 */
#include "VarneloApp/ui/settings/SettingsPage.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace varnelo {

SettingsPage::SettingsPage(int spacing, Edits edits, QWidget* parent)
    : QWidget(parent), column_(new QVBoxLayout(this)), edits_(edits) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(spacing);
}

QString SettingsPage::message() const {
    // Empty until addMessage has set the line.
    return message_ == nullptr ? QString() : message_->text();
}

QPushButton* SettingsPage::addButtonRow(const QString& label) {
    auto* button = new QPushButton(label, this);
    auto* row = new QHBoxLayout;
    row->addWidget(button);
    row->addStretch(1);
    column_->addLayout(row);
    return button;
}

void SettingsPage::addMessage(QLabel* line) {
    if (line == nullptr) {
        // Without a supplied label, a word-wrapping caption owned by this page becomes the line.
        line = MeetingTheme::label(QString(), MeetingTheme::TextStyle::caption, this);
        line->setWordWrap(true);
    }
    message_ = line;
    column_->addWidget(line);
}

void SettingsPage::showMessage(const std::string& message) {
    // addMessage must have run first, because message_ is used here without a null check.
    message_->setText(QString::fromStdString(message));
    message_->setAccessibleName(message_->text());
    // An empty message hides the line rather than leaving a blank gap.
    message_->setVisible(!message.empty());
}

void SettingsPage::showError(QLabel* line, const std::optional<std::string>& error) {
    line->setText(error ? QString::fromStdString(*error) : QString());
    line->setVisible(error.has_value());
}

void SettingsPage::showEvent(QShowEvent* event) {
    // A pane that holds edits skips the reload on spontaneous shows, such as the window system
    // restoring the window, so unsaved edits survive; shows the program makes always reload and
    // redraw.
    if (edits_ == Edits::none || !event->spontaneous()) {
        load();
        render();
    }
    QWidget::showEvent(event);
}

}  // namespace varnelo
