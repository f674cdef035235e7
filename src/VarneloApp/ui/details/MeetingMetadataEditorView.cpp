/*
 * Edits one meeting's custom field values, participants and per-meeting vocabulary, keeping a copy
 * of the metadata in `metadata_` and the field definitions in `definitions_`. Every user action
 * goes through a `MeetingMetadataEditor` helper that returns changed metadata; `edited` stores it,
 * redraws and emits the whole result. `render` splits into field, participant, vocabulary and
 * entry passes, each of which avoids rebuilding widgets that still match, so typing keeps focus
 * and cursor. `bind` links the editor to the view model: it reads metadata through a callback,
 * writes every edit back, and re-reads when the model reports changes.
 */
#include "VarneloApp/ui/details/MeetingMetadataEditorView.hpp"

#include "VarneloApp/ui/parts/AppButtonStyle.hpp"
#include "VarneloApp/ui/parts/CappedColumn.hpp"
#include "VarneloApp/ui/parts/FilledLineEdit.hpp"
#include "VarneloApp/ui/parts/GrowingTextField.hpp"
#include "VarneloApp/ui/parts/LaterRemoval.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/details/ParticipantBadgeLayout.hpp"
#include "VarneloApp/ui/details/RemovableBadge.hpp"
#include "VarneloApp/ui/parts/TextEntry.hpp"
#include "VarneloApp/ui/details/VocabularyEditorView.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace varnelo {
namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// A library without custom fields yields an empty list, so no field rows are shown.
std::vector<MeetingFieldDefinition> definitionsOf(const RecorderViewModel& model) {
    return model.libraryState().customFields.value_or(std::vector<MeetingFieldDefinition>{});
}

// Two rows show the same field when id, name and kind agree; then only the value may differ.
bool sameField(const MeetingMetadataEditor::FieldRow& a, const MeetingMetadataEditor::FieldRow& b) {
    return a.id == b.id && a.name == b.name && a.saved == b.saved;
}

}  // namespace

MeetingMetadataEditorView::MeetingMetadataEditorView(QWidget* parent) : QWidget(parent) {
    // The layout goes on the widget that `cappedColumn` returns, which holds the content to at
    // most `maximumWidth` (420).
    auto* layout = new QVBoxLayout(cappedColumn(*this, maximumWidth));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);

    fieldArea_ = new QWidget(this);
    fieldList_ = new QVBoxLayout(fieldArea_);
    fieldList_->setContentsMargins(0, 0, 0, 0);
    fieldList_->setSpacing(20);
    layout->addWidget(fieldArea_);

    auto* participants = new QVBoxLayout;
    participants->setSpacing(10);
    participants->addWidget(
        MeetingTheme::label(QStringLiteral("Teilnehmer"), MeetingTheme::TextStyle::callout, this, QFont::Medium));
    auto* entry = new QHBoxLayout;
    entry->setSpacing(10);
    participantInput_ = new FilledLineEdit(QStringLiteral("Name hinzufügen"), this);
    participantInput_->setAccessibleName(QStringLiteral("Teilnehmername"));
    addParticipant_ = new QPushButton(QStringLiteral("Hinzufügen"), this);
    AppButtonStyle::apply(addParticipant_, AppButtonStyle::Look::meetingControl);
    entry->addWidget(participantInput_, 1);
    entry->addWidget(addParticipant_);
    participants->addLayout(entry);
    hint_ = MeetingTheme::label(QString(), MeetingTheme::TextStyle::callout, this);
    MeetingTheme::makeSecondary(hint_);
    hint_->setWordWrap(true);
    participants->addWidget(hint_);
    badgeArea_ = new QWidget(this);
    // The flow layout installs itself on `badgeArea_` as its parent's layout. `participantBadges`
    // and `renderParticipants` reach it later through `badgeArea_->layout()`.
    new ParticipantBadgeLayout(badgeArea_, 8);
    participants->addWidget(badgeArea_);
    layout->addLayout(participants);

    vocabulary_ = new VocabularyEditorView(QStringLiteral("Wörter für dieses Meeting"), this);
    layout->addWidget(vocabulary_);
    QLabel* note = MeetingTheme::label(
        QStringLiteral("Ergänzt die allgemeinen Wörter nur für dieses Meeting (zusammen maximal 100). Wirkt mit Nemotron "
                       "bei der Aufnahme oder beim nächsten „Erneut verarbeiten“."),
        MeetingTheme::TextStyle::caption, this);
    MeetingTheme::makeSecondary(note);
    note->setWordWrap(true);
    layout->addWidget(note);

    // Every keystroke goes to the form first. `renderEntry` then updates the button's enabled
    // state and the hint from the form's answer.
    TextEntry::connect(participantInput_, this, [this](const QString& typed) {
        form_.setParticipantName(typed.toStdString());
        renderEntry();
    });
    connect(participantInput_, &QLineEdit::returnPressed, this, [this] {
        // Return adds only when the form allows it. The button's click calls `addParticipant`
        // directly; the button is enabled by `canAddParticipant` in `renderEntry`.
        if (form_.canSubmitParticipant()) addParticipant();
    });
    connect(addParticipant_, &QPushButton::clicked, this, &MeetingMetadataEditorView::addParticipant);
    // Vocabulary edits are folded into the whole metadata, so the host learns of them through
    // `metadataEdited` like any other edit.
    connect(vocabulary_, &VocabularyEditorView::phrasesEdited, this, [this](const std::vector<std::string>& phrases) {
        edited(MeetingMetadataEditor::withPhrases(metadata_, phrases));
    });
    // Draws the empty state once, so the vocabulary list, hint and button are set before any
    // metadata arrives.
    render();
}

MeetingMetadataEditorView::~MeetingMetadataEditorView() = default;

MeetingMetadataEditorView* MeetingMetadataEditorView::forNewMeeting(RecorderViewModel& model, QWidget* parent) {
    auto* editor = new MeetingMetadataEditorView(parent);
    // Both callbacks capture `model` by reference, so the model must outlive the editor.
    editor->bind(
        model, [&model] { return model.newMeeting().newMeetingMetadata(); },
        [&model](const MeetingMetadata& metadata) { model.newMeeting().setNewMeetingMetadata(metadata); });
    // Kept in `bindings_` next to the library subscription that `bind` adds. This makes the editor
    // follow changes to the next meeting's metadata as well as library changes.
    editor->bindings_.push_back(model.observe(RecorderChange::newMeeting, [editor, &model] {
        editor->setMetadata(model.newMeeting().newMeetingMetadata());
    }));
    return editor;
}

MeetingMetadataEditorView* MeetingMetadataEditorView::forMeeting(RecorderViewModel& model, const Uuid& id, QWidget* parent) {
    auto* editor = new MeetingMetadataEditorView(parent);
    const auto read = [&model, id] {
        const MeetingEntry* entry = model.libraryState().meeting(id);
        // If the meeting is no longer in the library, the editor shows empty metadata instead of
        // failing.
        return entry != nullptr ? model.drafts().metadata(*entry) : MeetingMetadata{};
    };
    editor->bind(model, read,
                 [&model, id](const MeetingMetadata& metadata) { model.drafts().setMetadataDraft(id, metadata); });
    // Draft changes re-read through the same `read`, so a draft written by this editor comes back
    // here too.
    editor->bindings_.push_back(model.observe(RecorderChange::drafts, [editor, read] { editor->setMetadata(read()); }));
    return editor;
}

void MeetingMetadataEditorView::bind(RecorderViewModel& model, std::function<MeetingMetadata()> read,
                                 std::function<void(const MeetingMetadata&)> write) {
    // Definitions are set before the metadata, so the first full render already builds rows for
    // the library's fields.
    setDefinitions(definitionsOf(model));
    setMetadata(read());
    // Every edit is written back through `write`, which is either the new-meeting setter or the
    // draft setter.
    connect(this, &MeetingMetadataEditorView::metadataEdited, this, [write](const MeetingMetadata& metadata) { write(metadata); });
    bindings_.push_back(model.observe(RecorderChange::library, [this, &model, read] {
        setDefinitions(definitionsOf(model));
        setMetadata(read());
    }));
}

void MeetingMetadataEditorView::setMetadata(const MeetingMetadata& metadata) {
    // This guard makes an echo harmless. If the model hands back exactly what `edited` just
    // stored, nothing is redrawn and the field being typed in is not rebuilt.
    if (metadata == metadata_) return;
    metadata_ = metadata;
    render();
}

void MeetingMetadataEditorView::setDefinitions(const std::vector<MeetingFieldDefinition>& definitions) {
    if (definitions == definitions_) return;
    definitions_ = definitions;
    render();
}

QString MeetingMetadataEditorView::participantHint() const {
    return hint_->text();
}

std::vector<RemovableBadge*> MeetingMetadataEditorView::participantBadges() const {
    std::vector<RemovableBadge*> badges;
    for (int index = 0; index < badgeArea_->layout()->count(); ++index) {
        // Assumes every item of the badge layout is a `RemovableBadge`, since `renderParticipants`
        // adds nothing else.
        badges.push_back(static_cast<RemovableBadge*>(badgeArea_->layout()->itemAt(index)->widget()));
    }
    return badges;
}

std::vector<GrowingTextField*> MeetingMetadataEditorView::fieldInputs() const {
    std::vector<GrowingTextField*> inputs;
    for (const FieldWidgets& field : fields_) inputs.push_back(field.input);
    return inputs;
}

std::vector<MeetingMetadataEditor::FieldRow> MeetingMetadataEditorView::shownFields() const {
    std::vector<MeetingMetadataEditor::FieldRow> rows;
    for (const FieldWidgets& field : fields_) rows.push_back(field.row);
    return rows;
}

void MeetingMetadataEditorView::edited(MeetingMetadata metadata) {
    // Stores and redraws before emitting, so listeners that read `metadata()` see the new value.
    // The signal fires even when `setMetadata` found nothing changed.
    setMetadata(metadata);
    Q_EMIT metadataEdited(metadata_);
}

void MeetingMetadataEditorView::addParticipant() {
    // The form computes the metadata with the typed name added. `renderEntry` runs before `edited`
    // so the entry reflects the form's state after the add.
    const MeetingMetadata changed = form_.addParticipant(metadata_);
    renderEntry();
    edited(changed);
}

void MeetingMetadataEditorView::render() {
    renderFields();
    renderParticipants();
    // The vocabulary view skips its own rebuild when the phrases are unchanged.
    vocabulary_->setPhrases(MeetingMetadataEditor::phrases(metadata_));
    renderEntry();
}

void MeetingMetadataEditorView::renderFields() {
    const std::vector<MeetingMetadataEditor::FieldRow> rows = MeetingMetadataEditor::fieldRows(metadata_, definitions_);
    // The four-iterator `std::equal` also compares lengths. Example: with rows A and B shown, a
    // third definition gives three rows against two widgets, so `sameRows` is false and every row
    // is rebuilt.
    const bool sameRows = std::equal(rows.begin(), rows.end(), fields_.begin(), fields_.end(),
                                     [](const auto& row, const FieldWidgets& field) { return sameField(row, field.row); });
    if (sameRows) {
        // Only values changed: the field being typed in keeps its cursor.
        for (std::size_t index = 0; index < rows.size(); ++index) {
            fields_[index].row = rows[index];
            const QString value = text(rows[index].value);
            // Only differing texts are set. Setting a text the user is typing would move their
            // cursor.
            if (fields_[index].input->exactText() != value) fields_[index].input->setExactText(value);
        }
        return;
    }
    // A changed set of rows discards all old field widgets and `fields_` before the new ones are
    // built, so `fields_` stays in row order with the layout.
    removeWidgetsLater(*fieldList_);
    fields_.clear();
    for (const MeetingMetadataEditor::FieldRow& row : rows) {
        auto* field = new QWidget(fieldArea_);
        auto* column = new QVBoxLayout(field);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto* header = new QHBoxLayout;
        header->addWidget(MeetingTheme::label(text(row.name), MeetingTheme::TextStyle::callout, field, QFont::Medium));
        if (row.saved) {
            QLabel* saved = MeetingTheme::label(QStringLiteral("Gespeichertes Feld"), MeetingTheme::TextStyle::caption, field);
            MeetingTheme::makeSecondary(saved);
            header->addWidget(saved);
        }
        header->addStretch(1);
        column->addLayout(header);
        auto* input = new GrowingTextField(text(row.name), field);
        input->setAccessibleName(QStringLiteral("Meeting-Feld %1").arg(text(row.name)));
        input->setExactText(text(row.value));
        // The id is captured by value, so each input keeps writing to its own field even after the
        // rows are rebuilt.
        connect(input, &QTextEdit::textChanged, this, [this, input, id = row.id] {
            const std::string typed = input->exactText().toStdString();
            // Skips changes that already match the metadata, such as the `setExactText` calls made
            // while rendering. Those calls would otherwise loop back as edits.
            if (typed == MeetingMetadataEditor::fieldValue(metadata_, definitions_, id)) return;
            edited(MeetingMetadataEditor::withFieldValue(metadata_, definitions_, id, typed));
        });
        column->addWidget(input);
        fieldList_->addWidget(field);
        fields_.push_back({row, input});
    }
    // Hidden when there are no custom fields, so the column does not reserve the spacing for an
    // empty area.
    fieldArea_->setVisible(!rows.empty());
}

void MeetingMetadataEditorView::renderParticipants() {
    // Badges are rebuilt only when the participant list itself changed; field or vocabulary edits
    // leave them alone.
    if (metadata_.participants == shownParticipants_) return;
    shownParticipants_ = metadata_.participants;
    removeWidgetsLater(*badgeArea_->layout());
    for (const std::string& participant : shownParticipants_) {
        const QString name = text(participant);
        auto* badge = new RemovableBadge(name, Symbol::person, QStringLiteral("Teilnehmer %1 entfernen").arg(name), badgeArea_);
        // The name is captured by value. Removal is then asked of `withoutParticipant` by that
        // name, not by the badge's position.
        connect(badge, &RemovableBadge::removeRequested, this, [this, participant] {
            edited(MeetingMetadataEditor::withoutParticipant(metadata_, participant));
        });
        badgeArea_->layout()->addWidget(badge);
    }
    badgeArea_->setVisible(!shownParticipants_.empty());
}

void MeetingMetadataEditorView::renderEntry() {
    const QString typed = text(form_.participantName());
    TextEntry::show(participantInput_, typed);
    addParticipant_->setEnabled(form_.canAddParticipant(metadata_));
    hint_->setText(text(form_.participantHint()));
    // The hint takes no space while the form has nothing to say.
    hint_->setVisible(!form_.participantHint().empty());
}

}  // namespace varnelo
