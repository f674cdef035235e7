#include "VarneloApp/ui/meeting/MeetingRenameSheet.hpp"

#include "VarneloApp/ui/parts/SheetLayout.hpp"
#include "VarneloApp/ui/parts/StatusNotice.hpp"
#include "VarneloApp/ui/parts/TextEntry.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnelo {

MeetingRenameSheet::MeetingRenameSheet(RecorderViewModel& model, const MeetingEntry& meeting, QWidget* parent)
    : QDialog(parent), model_(model), form_(meeting) {
    QVBoxLayout* layout = SheetLayout::begin(*this, QStringLiteral("Meeting umbenennen"), width, 20);
    // As tall as its content, which changes with the notice.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    title_ = new QLineEdit(QString::fromStdString(form_.title()), this);
    title_->setPlaceholderText(QStringLiteral("Meeting-Titel"));
    title_->setAccessibleName(QStringLiteral("Meeting-Titel"));
    // The field holds the sheet at its width, as the size constraint takes over from the fixed one.
    title_->setMinimumWidth(width - 2 * SheetLayout::padding);
    layout->addWidget(title_);

    notice_ = new StatusNotice(QString(), true, this);
    layout->addWidget(notice_);

    const SheetLayout::Buttons buttons = SheetLayout::buttons(*this, layout, QStringLiteral("Speichern"));
    cancel_ = buttons.cancel;
    save_ = buttons.confirm;

    TextEntry::connect(title_, this, [this](const QString& typed) {
        form_.setTitle(typed.toStdString());
        render();
    });
    connect(save_, &QPushButton::clicked, this, &MeetingRenameSheet::save);
    render();
}

void MeetingRenameSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    title_->setFocus(Qt::OtherFocusReason);
}

// The sheet stays open until the library has the title in its file, so a failure can still be
// shown here; the window goes on meanwhile.
void MeetingRenameSheet::save() {
    form_.save(model_, [this](bool stored) {
        if (stored) return accept();
        render();
    });
    render();
}

void MeetingRenameSheet::render() {
    // A focused button that is disabled hands its focus on as a Tab would, which selects the
    // whole title, so the first key after a failure would replace it: the field takes the
    // focus without that.
    if (save_->hasFocus() && !form_.canSave()) title_->setFocus(Qt::OtherFocusReason);
    save_->setEnabled(form_.canSave());
    title_->setReadOnly(form_.isSaving());
    const auto& error = form_.saveError();
    notice_->setNotice(error ? QString::fromStdString(*error) : QString(), true);
    notice_->setVisible(error.has_value());
}

}  // namespace varnelo
