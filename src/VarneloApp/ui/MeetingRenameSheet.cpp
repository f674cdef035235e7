/*
 * A window-modal dialog that edits a meeting's title through its form object: every typed change
 * goes into the form and re-renders, render takes the save button's state and the error notice
 * from the form, and save closes the sheet only when the form saves into the model. The dialog
 * deletes itself once closed.
 */
#include "VarneloApp/ui/MeetingRenameSheet.hpp"

#include "VarneloApp/ui/MeetingTheme.hpp"
#include "VarneloApp/ui/StatusNotice.hpp"
#include "VarneloApp/ui/TextEntry.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnelo {

MeetingRenameSheet::MeetingRenameSheet(RecorderViewModel& model, const MeetingEntry& meeting, QWidget* parent)
    : QDialog(parent), model_(model), form_(meeting) {
    setWindowTitle(QStringLiteral("Meeting umbenennen"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    constexpr int padding = 28;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(20);
    // The dialog's size is fixed to what the layout asks for, so it follows its content.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(
        MeetingTheme::label(QStringLiteral("Meeting umbenennen"), MeetingTheme::TextStyle::title2, this, QFont::DemiBold));

    title_ = new QLineEdit(QString::fromStdString(form_.title()), this);
    title_->setPlaceholderText(QStringLiteral("Meeting-Titel"));
    title_->setAccessibleName(QStringLiteral("Meeting-Titel"));
    // The sheet takes its size from its content: the field holds it at its width.
    title_->setMinimumWidth(width - 2 * padding);
    layout->addWidget(title_);

    notice_ = new StatusNotice(QString(), true, this);
    layout->addWidget(notice_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    // Not auto-default, so Return goes to the default "Speichern" button.
    cancel_->setAutoDefault(false);
    save_ = new QPushButton(QStringLiteral("Speichern"), this);
    save_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    layout->addLayout(buttons);

    TextEntry::connect(title_, this, [this](const QString& typed) {
        form_.setTitle(typed.toStdString());
        render();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &MeetingRenameSheet::save);
    // The first render matches the button and notice to the initial title before any edit.
    render();
}

void MeetingRenameSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus goes to the title field each time the sheet appears.
    title_->setFocus(Qt::OtherFocusReason);
}

void MeetingRenameSheet::save() {
    if (form_.save(model_)) {
        accept();
        return;
    }
    // On failure the sheet stays open and render shows the form's error.
    render();
}

void MeetingRenameSheet::render() {
    save_->setEnabled(form_.canSave());
    const auto& error = form_.saveError();
    notice_->setNotice(error ? QString::fromStdString(*error) : QString(), true);
    notice_->setVisible(error.has_value());
}

}  // namespace varnelo
