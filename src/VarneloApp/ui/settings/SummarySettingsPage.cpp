/*
 * Edits the base summary prompt through a SummarySettingsForm. Typing, inserting the default and
 * saving each update the form and then redraw the pane. render pushes the prompt back into the
 * editor only when it differs. It also refreshes the counter and its colour, the save button's
 * enabled state and the message. A subscription on the InferenceController redraws the pane
 * whenever the stored prompt changes, because whether saving is possible depends on it.
 */
#include "VarneloApp/ui/settings/SummarySettingsPage.hpp"

#include "VarneloApp/processing/InferenceController.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/settings/SettingsRow.hpp"
#include "VarneloApp/ui/parts/ThemedLabel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnelo {

// The edited prompt is held until saved, so a spontaneous show keeps unsaved text.
SummarySettingsPage::SummarySettingsPage(InferenceController& inference, QWidget* parent)
    : SettingsPage(12, Edits::held, parent), inference_(inference) {
    QVBoxLayout* layout = column();
    layout->addWidget(MeetingTheme::label(QStringLiteral("Grund-Prompt"), MeetingTheme::TextStyle::headline, this));
    layout->addWidget(SettingsRow::note(
        QStringLiteral("Gilt für jede neue Zusammenfassung. Zusätzliche Hinweise kannst du direkt beim jeweiligen Meeting "
                       "ergänzen."),
        this, MeetingTheme::TextStyle::callout));

    editor_ = new QPlainTextEdit(this);
    editor_->setFixedHeight(130);
    // Tab moves focus out of the editor instead of inserting a tab character.
    editor_->setTabChangesFocus(true);
    editor_->setAccessibleName(QStringLiteral("Grund-Prompt für Zusammenfassungen"));
    layout->addWidget(editor_);

    auto* row = new QHBoxLayout;
    counter_ = new ThemedLabel(MeetingTheme::TextStyle::callout, MeetingTheme::Colour::secondary, this);
    counter_->setWordWrap(false);
    default_ = new QPushButton(QStringLiteral("Standard einsetzen"), this);
    save_ = new QPushButton(QStringLiteral("Speichern"), this);
    row->addWidget(counter_);
    row->addStretch(1);
    row->addWidget(default_);
    row->addWidget(save_);
    layout->addLayout(row);

    // A callout-sized note serves as the message line instead of the default caption.
    addMessage(SettingsRow::note(QString(), this, MeetingTheme::TextStyle::callout));
    layout->addWidget(SettingsRow::note(
        QStringLiteral("Fokus, Stil und Auslassungen sind anpassbar. Die Gliederung und Quellenbelege bleiben erhalten. "
                       "Vorhandene Zusammenfassungen werden erst mit „Neu zusammenfassen“ geändert."),
        this, MeetingTheme::TextStyle::callout));

    // Each keystroke goes through the form and back through render, so the counter and the save
    // state follow the text.
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        form_.setPrompt(editor_->toPlainText().toStdString());
        render();
    });
    connect(default_, &QPushButton::clicked, this, [this] {
        form_.insertDefault();
        render();
    });
    connect(save_, &QPushButton::clicked, this, [this] {
        form_.save(inference_);
        render();
    });
    // Whether the text differs from the stored prompt follows the stored prompt.
    stored_ = inference_.observe([this] { render(); });
    // Shows the initial state before the pane first appears.
    render();
}

void SummarySettingsPage::load() {
    form_.load(inference_);
}

void SummarySettingsPage::render() {
    const QString prompt = QString::fromStdString(form_.prompt());
    // The text is only replaced when it differs, because setPlainText would emit textChanged again
    // and reset the cursor while the user types.
    if (editor_->toPlainText() != prompt) editor_->setPlainText(prompt);
    counter_->setText(QString::fromStdString(form_.counterText()));
    // The counter turns red when the form reports the prompt is over its limit.
    counter_->setColour(form_.overLimit() ? MeetingTheme::Colour::red : MeetingTheme::Colour::secondary);
    // Saving depends on the stored prompt as well as the edited one, hence the subscription that
    // redraws on stored changes.
    save_->setEnabled(form_.canSave(inference_));
    showMessage(form_.message());
}

}  // namespace varnelo
