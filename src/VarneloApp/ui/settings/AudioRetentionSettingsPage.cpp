/*
 * Shows the audio retention policy as a choice between never and after some days, plus a days
 * field. The edited values are kept in an AudioRetentionSettingsForm. Each widget change goes into
 * the form, and render copies the form back, showing the days row only while removal is on. load
 * pulls the policy in force from the model's retention, and the save button hands the form to the
 * model before showing the form's message.
 */
#include "VarneloApp/ui/settings/AudioRetentionSettingsPage.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/settings/SettingsRow.hpp"
#include "VarneloApp/ui/parts/TextEntry.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnelo {

AudioRetentionSettingsPage::AudioRetentionSettingsPage(RecorderViewModel& model, QWidget* parent)
    : SettingsPage(10, Edits::held, parent), model_(model) {
    QVBoxLayout* layout = column();

    removal_ = new QComboBox;
    // The item order matters: index 0 means never and index 1 means after days, as matched by the
    // activated handler and by render.
    removal_->addItem(QStringLiteral("Nie"));
    removal_->addItem(QStringLiteral("Nach einer Anzahl Tagen"));
    layout->addWidget(SettingsRow::labelled(QStringLiteral("Audio automatisch entfernen"), removal_, this));

    daysRow_ = new QWidget(this);
    auto* daysLayout = new QHBoxLayout(daysRow_);
    daysLayout->setContentsMargins(0, 0, 0, 0);
    days_ = new QLineEdit(daysRow_);
    days_->setFixedWidth(90);
    days_->setPlaceholderText(QStringLiteral("Tage"));
    days_->setAccessibleName(QStringLiteral("Audioaufbewahrung in Tagen"));
    daysLayout->addWidget(days_);
    daysLayout->addWidget(MeetingTheme::label(QStringLiteral("Tage nach Aufnahmeende"), MeetingTheme::TextStyle::body, daysRow_));
    daysLayout->addStretch(1);
    layout->addWidget(daysRow_);

    layout->addWidget(SettingsRow::note(
        QStringLiteral("Entfernt das Audio auch aus bestehenden Meetings nach Ablauf der Frist, sobald Aufnahme und "
                       "Transkription vollständig abgeschlossen sind. Prüfung bei geöffneter App, spätestens beim nächsten "
                       "Start. Unvollständige Aufnahmen bleiben erhalten."),
        this));
    layout->addWidget(SettingsRow::note(
        QStringLiteral("Audio wird in den Papierkorb verschoben. Transkript, Zusammenfassung und Notizen bleiben. Erneutes "
                       "Transkribieren ist danach nicht mehr möglich. Der Papierkorb wird nicht automatisch geleert."),
        this));

    save_ = addButtonRow(QStringLiteral("Audioaufbewahrung speichern"));
    addMessage();

    connect(removal_, &QComboBox::activated, this, [this](int index) {
        form_.setEnabled(index == 1);
        render();
    });
    // The days are passed on as the typed text; nothing here parses them.
    TextEntry::connect(days_, this, [this](const QString& text) { form_.setDays(text.toStdString()); });
    connect(save_, &QPushButton::clicked, this, [this] {
        // Rendering right after saving shows the form's message from that attempt.
        form_.save(model_);
        render();
    });
    render();
}

void AudioRetentionSettingsPage::load() {
    form_.load(model_.retention().policy());
}

void AudioRetentionSettingsPage::render() {
    removal_->setCurrentIndex(form_.enabled() ? 1 : 0);
    // The days row is shown only while the form has removal on; the activated handler re-renders,
    // so it appears or hides at once.
    daysRow_->setVisible(form_.enabled());
    const QString days = QString::fromStdString(form_.days());
    TextEntry::show(days_, days);
    showMessage(form_.message());
}

}  // namespace varnelo
