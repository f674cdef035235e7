/*
 * Builds a word-list editor whose list is owned by the host. `setPhrases` brings the host's list
 * in and rebuilds the chips, while the entry field, button and message reflect the
 * `VocabularyEditor` form. Add and remove work on a copy of `phrases_`, let the form change it,
 * then go through `edited`, which stores the copy and emits it whole through `phrasesEdited`.
 */
#include "VarneloApp/ui/details/VocabularyEditorView.hpp"

#include "VarneloApp/ui/parts/AppButtonStyle.hpp"
#include "VarneloApp/ui/parts/CappedColumn.hpp"
#include "VarneloApp/ui/parts/FilledLineEdit.hpp"
#include "VarneloApp/ui/parts/LaterRemoval.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/details/ParticipantBadgeLayout.hpp"
#include "VarneloApp/ui/details/RemovableBadge.hpp"
#include "VarneloApp/ui/parts/TextEntry.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnelo {

VocabularyEditorView::VocabularyEditorView(const QString& title, QWidget* parent) : QWidget(parent) {
    // The content sits on the widget from `cappedColumn`, at most `maximumWidth` (420) wide.
    auto* layout = new QVBoxLayout(cappedColumn(*this, maximumWidth));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(MeetingTheme::label(title, MeetingTheme::TextStyle::callout, this, QFont::Medium));

    auto* entry = new QHBoxLayout;
    entry->setSpacing(10);
    input_ = new FilledLineEdit(QStringLiteral("Wort hinzufügen"), this);
    input_->setAccessibleName(title);
    addButton_ = new QPushButton(QStringLiteral("Hinzufügen"), this);
    AppButtonStyle::apply(addButton_, AppButtonStyle::Look::meetingControl);
    entry->addWidget(input_, 1);
    entry->addWidget(addButton_);
    layout->addLayout(entry);

    chipArea_ = new QWidget(this);
    // Chips wrap in rows through the same flow layout as the participant badges. It installs
    // itself as `chipArea_`'s layout.
    new ParticipantBadgeLayout(chipArea_, 8);
    layout->addWidget(chipArea_);

    message_ = MeetingTheme::label(QString(), MeetingTheme::TextStyle::caption, this);
    MeetingTheme::makeSecondary(message_);
    message_->setWordWrap(true);
    layout->addWidget(message_);

    // Each keystroke updates the form's input. The button's enabled state and the message then
    // follow from it.
    TextEntry::connect(input_, this, [this](const QString& text) {
        form_.setInput(text.toStdString());
        renderEntry();
    });
    connect(input_, &QLineEdit::returnPressed, this, [this] {
        // Return adds only when the form allows it; a click on the button calls `add` directly.
        if (form_.canAdd()) add();
    });
    connect(addButton_, &QPushButton::clicked, this, &VocabularyEditorView::add);
    // Only the entry is drawn here. The chips appear at the first `setPhrases` call with a list
    // that differs from the current one.
    renderEntry();
}

void VocabularyEditorView::setPhrases(const std::vector<std::string>& phrases) {
    // An unchanged list leaves the chips alone, so an echo of an edit from the host does not
    // rebuild them.
    if (phrases == phrases_) return;
    phrases_ = phrases;
    renderChips();
}

QString VocabularyEditorView::message() const {
    return message_->text();
}

std::vector<RemovableBadge*> VocabularyEditorView::chips() const {
    std::vector<RemovableBadge*> chips;
    for (int index = 0; index < chipArea_->layout()->count(); ++index) {
        chips.push_back(static_cast<RemovableBadge*>(chipArea_->layout()->itemAt(index)->widget()));
    }
    return chips;
}

void VocabularyEditorView::add() {
    std::vector<std::string> phrases = phrases_;
    // The form changes the copy and reports whether anything was added. The entry is redrawn
    // either way, so a message from a refused add still shows. Only a real change reaches the
    // host.
    const bool added = form_.add(phrases);
    renderEntry();
    if (added) edited(std::move(phrases));
}

void VocabularyEditorView::remove(const std::string& word) {
    std::vector<std::string> phrases = phrases_;
    form_.remove(phrases, word);
    renderEntry();
    // Unlike `add`, this emits even if the form removed nothing.
    edited(std::move(phrases));
}

void VocabularyEditorView::edited(std::vector<std::string> phrases) {
    // Stores before emitting, so the signal carries the list the chips now show.
    setPhrases(phrases);
    Q_EMIT phrasesEdited(phrases_);
}

void VocabularyEditorView::renderChips() {
    removeWidgetsLater(*chipArea_->layout());
    for (const std::string& phrase : phrases_) {
        const QString word = QString::fromStdString(phrase);
        auto* chip = new RemovableBadge(word, std::nullopt, QStringLiteral("Wort %1 entfernen").arg(word), chipArea_);
        // The word is captured by value, so removal goes by the chip's word, not its position in
        // the list.
        connect(chip, &RemovableBadge::removeRequested, this, [this, phrase] { remove(phrase); });
        chipArea_->layout()->addWidget(chip);
    }
    chipArea_->setVisible(!phrases_.empty());
}

void VocabularyEditorView::renderEntry() {
    const QString typed = QString::fromStdString(form_.input());
    TextEntry::show(input_, typed);
    addButton_->setEnabled(form_.canAdd());
    message_->setText(QString::fromStdString(form_.message()));
    // The message takes no space when the form has nothing to say.
    message_->setVisible(!form_.message().empty());
}

}  // namespace varnelo
