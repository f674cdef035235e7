/*
 * Edits names for the voices of the loaded transcript through a `SpeakerNamesForm` seeded from
 * that document. `render` runs on content and sheet changes and refreshes the refusal notice and
 * the save button from the form. It rebuilds the rows only when the list of voices or their
 * samples differs from the one shown. Typing writes each field's text into the form under its
 * speaker id. Saving hands the form to the edits. `done` drops the subscriptions and ends
 * `showSpeakers` before the dialog closes.
 */
#include "VarneloApp/ui/results/SpeakerNamesSheet.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/SheetLayout.hpp"
#include "VarneloApp/ui/parts/StatusNotice.hpp"
#include "VarneloApp/ui/parts/TextEntry.hpp"
#include "VarneloApp/ui/parts/ThemedLabel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace varnelo {

SpeakerNamesSheet::SpeakerNamesSheet(MeetingResults& results, QWidget* parent)
    : QDialog(parent), results_(results), form_(*results.document()) {
    QVBoxLayout* layout = SheetLayout::begin(*this, QStringLiteral("Sprecher benennen"), width, 20);
    layout->addWidget(SheetLayout::note(
        QStringLiteral("Ordne die Stimmen anhand des Transkripts zu. Der Name gilt für alle Abschnitte dieser Stimme."),
        MeetingTheme::TextStyle::callout, this));

    auto* list = new QWidget;
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(2, 2, 2, 2);
    rows_->setSpacing(18);
    // The own-microphone note is the first entry of `rows_`; the speaker rows go after it and are
    // deleted on a rebuild, while the note stays.
    ownMicrophone_ = SheetLayout::note(QStringLiteral("Ich · Mikrofonspur"), MeetingTheme::TextStyle::callout, list);
    rows_->addWidget(ownMicrophone_);
    layout->addWidget(SheetLayout::scrolling(list, 300, this));

    notice_ = new StatusNotice(QString(), true, this);
    layout->addWidget(notice_);
    save_ = SheetLayout::buttons(*this, layout, QStringLiteral("Speichern")).confirm;
    connect(save_, &QPushButton::clicked, this, &SpeakerNamesSheet::save);

    using Change = MeetingResults::Change;
    // Content changes cover a transcript that reloads underneath, and sheet changes cover the
    // outcome of a save, such as a refusal.
    observers_.push_back(results_.observe(Change::content, [this] { render(); }));
    observers_.push_back(results_.observe(Change::sheets, [this] { render(); }));
    render();
}

QLineEdit* SpeakerNamesSheet::field(const std::string& speaker) const {
    const auto found = fields_.find(speaker);
    return found == fields_.end() ? nullptr : found->second;
}

// The subscriptions go first, so changes raised by the following steps no longer reach this
// sheet's `render` while it closes.
void SpeakerNamesSheet::done(int result) {
    observers_.clear();
    results_.edits().setShowSpeakers(false);
    QDialog::done(result);
}

void SpeakerNamesSheet::save() {
    // A stored save ends `showSpeakers`, which closes the sheet.
    results_.edits().saveSpeakerNames(form_);
    // If the save was not stored, this render shows the form's refusal and updates the save
    // button.
    render();
}

void SpeakerNamesSheet::render() {
    // Without a document the rows stay as they were, but the notice and the button still follow
    // the form.
    if (results_.document()) renderSpeakers();
    const auto& refusal = form_.refusal();
    notice_->setNotice(refusal ? QString::fromStdString(*refusal) : QString(), true);
    notice_->setVisible(refusal.has_value());
    save_->setEnabled(form_.canSave());
}

// Rebuilt only when the voices or their samples changed, so a reload never takes the field the
// user types in.
void SpeakerNamesSheet::renderSpeakers() {
    const TranscriptDocument& document = *results_.document();
    ownMicrophone_->setVisible(SpeakerNamesForm::showsOwnMicrophone(document));
    std::vector<SpeakerNamesForm::Speaker> speakers = SpeakerNamesForm::speakers(document);
    const auto same = [](const SpeakerNamesForm::Speaker& a, const SpeakerNamesForm::Speaker& b) {
        return a.id == b.id && a.sample == b.sample;
    };
    // The four-iterator `std::equal` also compares lengths, so an added voice, or the same ids
    // with one changed sample, forces a rebuild. An empty list while nothing is shown returns
    // here.
    if (std::equal(speakers.begin(), speakers.end(), shown_.begin(), shown_.end(), same)) return;
    // Each field's parent is its row widget, so deleting the row also deletes the field and its
    // sample and takes it out of the layout.
    for (auto& [id, field] : fields_) delete field->parentWidget();
    fields_.clear();
    for (const SpeakerNamesForm::Speaker& speaker : speakers) {
        auto* row = new QWidget;
        auto* column = new QVBoxLayout(row);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        // The field starts from the form's name for this id, so names typed before a reload come
        // back in the rebuilt rows.
        auto* field = new QLineEdit(QString::fromStdString(form_.name(speaker.id)), row);
        field->setPlaceholderText(QString::fromStdString(speaker.label));
        field->setAccessibleName(QString::fromStdString(speaker.label));
        column->addWidget(field);
        QLabel* sample = SheetLayout::note(QString::fromStdString(speaker.sample), MeetingTheme::TextStyle::caption, row);
        SheetLayout::limitLines(sample, 3);
        column->addWidget(sample);
        rows_->addWidget(row);
        // With a repeated id, `emplace` keeps the first field, and `field()` then finds only that
        // one.
        fields_.emplace(speaker.id, field);
        TextEntry::connect(field, this, [this, id = speaker.id](const QString& typed) { form_.setName(id, typed.toStdString()); });
    }
    // Remembered for the comparison on the next render.
    shown_ = std::move(speakers);
}

}  // namespace varnelo
