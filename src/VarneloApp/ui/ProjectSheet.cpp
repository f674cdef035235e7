/*
 * A fixed-width, window-modal dialog that keeps no name of its own: typing writes the name into
 * the workspace state, and render reads everything back from the state and the view model whenever
 * their observers report a change. The sheet ends once the state stops showing the project sheet,
 * after a creation or through closeProjectSheet on reject.
 */
#include "VarneloApp/ui/ProjectSheet.hpp"

#include "VarneloApp/ui/MeetingTheme.hpp"
#include "VarneloApp/ui/StatusNotice.hpp"
#include "VarneloApp/ui/TextEntry.hpp"
#include "VarneloApp/viewmodel/RecorderViewModel.hpp"
#include "VarneloApp/viewmodel/WorkspaceState.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnelo {

ProjectSheet::ProjectSheet(WorkspaceState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setWindowTitle(QStringLiteral("Neues Projekt"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(20);
    column->addWidget(MeetingTheme::label(QStringLiteral("Neues Projekt"), MeetingTheme::TextStyle::title2, this, QFont::DemiBold));
    QLabel* explanation =
        MeetingTheme::label(QStringLiteral("Fasse zusammengehörige Meetings an einem Ort zusammen."), MeetingTheme::TextStyle::body, this);
    MeetingTheme::makeSecondary(explanation);
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    name_ = new QLineEdit(this);
    name_->setPlaceholderText(QStringLiteral("Projektname"));
    name_->setAccessibleName(QStringLiteral("Projektname"));
    name_->setText(QString::fromStdString(state_.projectName()));
    column->addWidget(name_);
    notice_ = new StatusNotice(QString(), true, this);
    column->addWidget(notice_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_->setAutoDefault(false);
    create_ = new QPushButton(QStringLiteral("Projekt erstellen"), this);
    create_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(create_);
    column->addLayout(buttons);

    TextEntry::connect(name_, this, [this](const QString& text) { state_.setProjectName(text.toStdString()); });
    connect(create_, &QPushButton::clicked, this, &ProjectSheet::create);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Escape, the window's close button and "Abbrechen" all end here.
    connect(this, &QDialog::rejected, this, [this] { state_.closeProjectSheet(); });
    // Each subscription re-renders: the projectSheet change for the sheet's own state, the
    // messages change for the view model's error.
    subscriptions_.push_back(state_.observe(WorkspaceState::Change::projectSheet, [this] { render(); }));
    subscriptions_.push_back(state_.model().observe(RecorderChange::messages, [this] { render(); }));
    // The first render sets the button and notice from the current state.
    render();
}

void ProjectSheet::create() {
    // Read before createProject, which may change whether creation is possible. If creation was
    // allowed and the sheet is still shown afterwards, failed_ becomes true and render shows the
    // model's error; if it was refused up front, failed_ stays false.
    const bool attempted = state_.canCreateProject();
    state_.createProject();
    failed_ = attempted && state_.showProject();
    render();
}

void ProjectSheet::render() {
    if (!state_.showProject()) {
        // Dropping the subscriptions stops further renders of a sheet that is closing.
        subscriptions_.clear();
        // Closed by a creation; a sheet that was cancelled has closed itself already.
        if (isVisible()) accept();
        return;
    }
    create_->setEnabled(state_.canCreateProject());
    // The view model's message, once a creation from this sheet has failed.
    const auto& error = state_.model().errorMessage();
    // Hidden until a creation from this sheet has failed, even when the view model already holds a
    // message.
    notice_->setVisible(failed_ && error.has_value());
    if (failed_ && error) notice_->setNotice(QString::fromStdString(*error), true);
}

}  // namespace varnelo
