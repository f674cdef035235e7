/*
 * Builds the correction dialog around a TranscriptCorrectionForm that holds the edited segment
 * texts and name, and keeps its widgets in step with that form. Each editor change writes into the
 * form and calls render, which rereads whether the name area, the notice and the enabled save
 * button apply. Saving hands the form to the results' edits. Closing the dialog in any way clears
 * editing, but only while editing still names this block.
 */
#include "VarneloApp/ui/results/TranscriptCorrectionSheet.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/SheetLayout.hpp"
#include "VarneloApp/ui/parts/StatusNotice.hpp"
#include "VarneloApp/ui/parts/TextEntry.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnelo {

TranscriptCorrectionSheet::TranscriptCorrectionSheet(MeetingResults& results, TranscriptBlock block,
                                                     const Timestamp& timestamp, QWidget* parent)
    : QDialog(parent), results_(results), form_(std::move(block), *results.document()) {
    QVBoxLayout* layout = SheetLayout::begin(*this, QStringLiteral("Sprecherblock korrigieren"), width, 16);
    layout->addWidget(SheetLayout::note(QStringLiteral("Das Original und die Quellenstellen bleiben erhalten."),
                                        MeetingTheme::TextStyle::body, this));

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(16);
    // One row per segment in block order; editors_ maps each segment id to its editor for lookup.
    for (const TranscriptSegment& segment : form_.block().segments) {
        const QString stamp = QString::fromStdString(timestamp(segment.startSeconds));
        auto* row = new QVBoxLayout;
        row->setSpacing(6);
        row->addWidget(SheetLayout::note(stamp, MeetingTheme::TextStyle::caption, list));
        auto* editor = new QPlainTextEdit(list);
        editor->setPlainText(QString::fromStdString(form_.text(segment.id)));
        editor->setFixedHeight(75);
        // Tab moves focus onward instead of typing a tab character.
        editor->setTabChangesFocus(true);
        editor->setAccessibleName(QString::fromStdString(TranscriptCorrectionForm::editorName(stamp.toStdString())));
        row->addWidget(editor);
        rows->addLayout(row);
        editors_.emplace(segment.id, editor);
        // The id is captured by value, so each editor writes only to its own segment.
        connect(editor, &QPlainTextEdit::textChanged, this, [this, editor, id = segment.id] {
            form_.setText(id, editor->toPlainText().toStdString());
            render();
        });
    }
    layout->addWidget(SheetLayout::scrolling(list, 320, this));

    nameArea_ = new QWidget(this);
    auto* naming = new QVBoxLayout(nameArea_);
    naming->setContentsMargins(0, 0, 0, 0);
    naming->setSpacing(6);
    name_ = new QLineEdit(QString::fromStdString(form_.name()), nameArea_);
    name_->setPlaceholderText(QStringLiteral("Sprechername (optional)"));
    name_->setAccessibleName(QStringLiteral("Sprechername (optional)"));
    naming->addWidget(name_);
    naming->addWidget(SheetLayout::note(
        QStringLiteral("Nach einer neuen Sprecherzuordnung muss die Benennung erneut geprüft werden."),
        MeetingTheme::TextStyle::caption, nameArea_));
    layout->addWidget(nameArea_);
    // A name change updates the form without calling render, so it leaves the save button and
    // notice as they are.
    TextEntry::connect(name_, this, [this](const QString& typed) { form_.setName(typed.toStdString()); });

    notice_ = new StatusNotice(QString(), false, this);
    layout->addWidget(notice_);
    save_ = SheetLayout::buttons(*this, layout, QStringLiteral("Speichern")).confirm;
    connect(save_, &QPushButton::clicked, this, &TranscriptCorrectionSheet::save);
    // Sets visibility and the save state before the sheet is first shown.
    render();
}

void TranscriptCorrectionSheet::done(int result) {
    // Another block chosen meanwhile keeps its own sheet.
    const std::optional<TranscriptBlock>& editing = results_.edits().editing();
    // Compares block ids, so a different block now being edited is left alone.
    if (editing && editing->id() == form_.block().id()) results_.edits().setEditing(std::nullopt);
    QDialog::done(result);
}

void TranscriptCorrectionSheet::save() {
    // A stored save ends `editing`, which closes the sheet.
    results_.edits().saveCorrections(form_);
    // Rerenders so a notice or save state set while saving shows in case the sheet stays open.
    render();
}

void TranscriptCorrectionSheet::render() {
    nameArea_->setVisible(form_.offersName());
    const auto& notice = form_.notice();
    notice_->setNotice(notice ? QString::fromStdString(*notice) : QString(), false);
    notice_->setVisible(notice.has_value());
    save_->setEnabled(form_.canSave());
}

}  // namespace varnelo
