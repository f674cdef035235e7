#include "VarneloApp/ui/workspace/ProjectSheet.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/SheetLayout.hpp"
#include "VarneloApp/ui/parts/StatusNotice.hpp"
#include "VarneloApp/ui/parts/TextEntry.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"
#include "VarneloApp/viewmodel/workspace/Workspace.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnelo {

ProjectSheet::ProjectSheet(Workspace& state, QWidget* parent) : QDialog(parent), state_(state) {
    QVBoxLayout* column = SheetLayout::begin(*this, QStringLiteral("Neues Projekt"), width, 20);
    column->addWidget(SheetLayout::note(QStringLiteral("Fasse zusammengehörige Meetings an einem Ort zusammen."),
                                        MeetingTheme::TextStyle::body, this));
    name_ = new QLineEdit(this);
    name_->setPlaceholderText(QStringLiteral("Projektname"));
    name_->setAccessibleName(QStringLiteral("Projektname"));
    name_->setText(QString::fromStdString(state_.projectName()));
    column->addWidget(name_);
    notice_ = new StatusNotice(QString(), true, this);
    column->addWidget(notice_);
    const SheetLayout::Buttons buttons = SheetLayout::buttons(*this, column, QStringLiteral("Projekt erstellen"));
    cancel_ = buttons.cancel;
    create_ = buttons.confirm;

    TextEntry::connect(name_, this, [this](const QString& text) { state_.setProjectName(text.toStdString()); });
    connect(create_, &QPushButton::clicked, this, [this] { state_.createProject(); });
    // Escape, the window's close button and "Abbrechen" all end here.
    connect(this, &QDialog::rejected, this, [this] { state_.closeProjectSheet(); });
    subscriptions_.push_back(state_.observe(Workspace::Change::projectSheet, [this] { render(); }));
    subscriptions_.push_back(state_.model().observe(RecorderChange::messages, [this] { render(); }));
    render();
}

void ProjectSheet::render() {
    if (!state_.showProject()) {
        subscriptions_.clear();
        // Closed by a creation; a sheet that was cancelled has closed itself already.
        if (isVisible()) accept();
        return;
    }
    // A focused button that is disabled hands its focus on as a Tab would, which selects the
    // whole name, so the first key after a failure would replace it: the field takes the focus
    // without that.
    if (create_->hasFocus() && !state_.canCreateProject()) name_->setFocus(Qt::OtherFocusReason);
    create_->setEnabled(state_.canCreateProject());
    // The name stays as typed while the library has not answered.
    name_->setReadOnly(state_.isCreatingProject());
    // The view model's message, once a creation from this sheet has failed.
    const auto& error = state_.model().errorMessage();
    const bool failed = state_.projectCreationFailed() && error.has_value();
    notice_->setVisible(failed);
    if (failed) notice_->setNotice(QString::fromStdString(*error), true);
}

}  // namespace varnelo
