/*
 * Builds one meeting's scrolling page as a vertical layout of header, recording controls, audio
 * buttons, error and warning notices, the tab bar and the chosen tab's content, kept in step with
 * a shared MeetingDetail state. Clicks go to that state. Changes from the recorder view model and
 * from the state come back through subscriptions that call render, which updates every part and
 * swaps the tab content when the chosen tab changes. Meter changes refresh only the recording
 * controls. The state's appear runs on the first show, and a rename sheet opens when the state
 * asks for one.
 */
#include "VarneloApp/ui/meeting/MeetingDetailView.hpp"

#include "MeetingCore/MeetingEntry.hpp"
#include "VarneloApp/ui/parts/AppButtonStyle.hpp"
#include "VarneloApp/ui/parts/CanvasPage.hpp"
#include "VarneloApp/ui/meeting/MeetingContentTabs.hpp"
#include "VarneloApp/ui/meeting/MeetingHeaderView.hpp"
#include "VarneloApp/ui/meeting/MeetingNotesView.hpp"
#include "VarneloApp/ui/meeting/MeetingRenameSheet.hpp"
#include "VarneloApp/ui/results/MeetingResultsView.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/QuietPanel.hpp"
#include "VarneloApp/ui/newmeeting/RecordingControlsView.hpp"
#include "VarneloApp/ui/parts/StatusNotice.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnelo {
MeetingDetailView::MeetingDetailView(RecorderViewModel& model, const MeetingEntry& meeting,
                                     MeetingDetail::TabBinding tab, const MeetingViewServices& services,
                                     QWidget* parent)
    : QScrollArea(parent), state_(MeetingDetail::make(model, meeting, std::move(tab), services.questions)),
      services_(services) {
    setObjectName(QStringLiteral("meeting-detail-scroll"));
    // The returned layout is the page; widgets are added in the order they appear, and the tab
    // content is later inserted right after the tab bar.
    page_ = CanvasPage::install(*this, contentWidth, QMargins(40, 40, 40, 40));
    QWidget* content = page_->parentWidget();
    page_->addWidget(header_ = new MeetingHeaderView(*state_, content));
    recording_ = new RecordingControlsView;
    page_->addWidget(recordingPanel_ = new QuietPanel(recording_, content));
    page_->addWidget(audioRow_ = makeAudioRow(content));
    page_->addWidget(error_ = new StatusNotice(QString(), true, content));
    page_->addWidget(warning_ = new StatusNotice(QString(), false, content));
    tabs_ = new MeetingContentTabs(QString::fromStdString(state_->activeTab()), content);
    page_->addWidget(tabs_);
    page_->addStretch(1);

    MeetingDetail& state = *state_;
    // A picked title becomes the state's active tab; render later reads activeTab back to choose
    // the content.
    connect(tabs_, &MeetingContentTabs::picked, this, [&state](const QString& title) { state.setActiveTab(title.toStdString()); });
    connect(recording_, &RecordingControlsView::cancelStartRequested, this, [&state] { state.cancelStart(); });
    connect(recording_, &RecordingControlsView::pauseRequested, this, [&state] { state.togglePause(); });
    connect(recording_, &RecordingControlsView::muteRequested, this, [&state] { state.toggleMute(); });
    connect(recording_, &RecordingControlsView::stopRequested, this, [&state] { state.stop(); });

    for (const RecorderChange group : {RecorderChange::library, RecorderChange::recording, RecorderChange::messages,
                                       RecorderChange::drafts, RecorderChange::processing, RecorderChange::sources}) {
        // Each subscription is kept in subscriptions_; these six change groups all redraw the
        // whole page.
        subscriptions_.push_back(model.observe(group, [this] { render(); }));
    }
    subscriptions_.push_back(model.observe(RecorderChange::meters, [this] { renderRecording(); }));
    subscriptions_.push_back(state_->observe([this] { render(); }));
    // The first render also creates the first tab content, since shownContent_ starts as none.
    render();
}

MeetingDetailView::~MeetingDetailView() {
    // The sheet belongs to the window; it must not outlive the meeting it edits.
    if (renameSheet_ != nullptr) renameSheet_->deleteLater();
}

QWidget* MeetingDetailView::makeAudioRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // The stretch comes first, so both buttons sit at the row's right end.
    layout->addStretch(1);
    fullAudio_ = new QPushButton(QStringLiteral("Audiodateien …"), row);
    reprocess_ = new QPushButton(QStringLiteral("Erneut verarbeiten …"), row);
    for (QPushButton* button : {fullAudio_, reprocess_}) {
        AppButtonStyle::apply(button, AppButtonStyle::Look::meetingControl);
        layout->addWidget(button);
    }
    connect(fullAudio_, &QPushButton::clicked, this, [this] { state_->showFullAudio(); });
    connect(reprocess_, &QPushButton::clicked, this, [this] { state_->askReprocess(); });
    return row;
}

MeetingNotesView* MeetingDetailView::notes() const { return qobject_cast<MeetingNotesView*>(content_); }

void MeetingDetailView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // appear runs on the first show only; later shows after hiding skip it.
    if (appeared_) return;
    appeared_ = true;
    state_->appear();
}

void MeetingDetailView::render() {
    header_->render();
    const bool active = state_->active();
    recordingPanel_->setVisible(active);
    // Render shows exactly one of the two: the recording controls while this meeting is active,
    // the audio row otherwise.
    audioRow_->setVisible(!active);
    renderRecording();
    fullAudio_->setEnabled(state_->canShowFullAudio());
    reprocess_->setEnabled(state_->canReprocess());
    const RecorderViewModel& model = state_->model();
    error_->setVisible(model.errorMessage().has_value());
    // A notice is visible only while the model holds a message, and its text is replaced only
    // then.
    if (model.errorMessage()) error_->setNotice(QString::fromStdString(*model.errorMessage()), true);
    warning_->setVisible(model.warning().has_value());
    if (model.warning()) warning_->setNotice(QString::fromStdString(*model.warning()), false);
    tabs_->setSelection(QString::fromStdString(state_->activeTab()));
    showTabContent();
    followRename();
}

void MeetingDetailView::renderRecording() {
    if (state_->active()) recording_->render(state_->recordingState());
}

// Each tab's content is made when it is chosen: a results pane starts fresh and loads again.
void MeetingDetailView::showTabContent() {
    // Notes take precedence over the summary, and the transcript is shown when the state shows
    // neither.
    const Content wanted = state_->showsNotes() ? Content::notes : state_->showsSummary() ? Content::summary : Content::transcript;
    if (wanted == shownContent_) {
        // The same pane is still shown, so only a notes view is redrawn in place, keeping its
        // editors and cursor.
        if (MeetingNotesView* shown = notes()) shown->render();
        return;
    }
    shownContent_ = wanted;
    QWidget* next = wanted == Content::notes ? new MeetingNotesView(*state_, this) : resultsPane(wanted == Content::summary, this);
    if (content_ != nullptr) {
        // replaceWidget hands back the layout item that held the old pane; that item is deleted,
        // while the old widget itself goes by deleteLater below.
        delete page_->replaceWidget(content_, next);
        // Out of sight at once: its shortcuts must not compete with the next pane's.
        content_->hide();
        content_->deleteLater();
    } else {
        // The first content is placed just after the tab bar, ahead of the trailing stretch.
        page_->insertWidget(page_->indexOf(tabs_) + 1, next);
    }
    content_ = next;
    // The transcript scrolls inside its own pane, so that pane takes the page's free height;
    // notes and the summary grow with their text and the page scrolls them.
    const bool fills = wanted == Content::transcript;
    page_->setStretchFactor(next, fills ? 1 : 0);
    // The trailing stretch from the constructor stays the layout's last item, so it takes the
    // opposite factor: for the transcript the pane gets 1 and the stretch 0, for notes or summary
    // the pane gets 0 and the stretch 1.
    page_->setStretch(page_->count() - 1, fills ? 0 : 1);
}

QWidget* MeetingDetailView::resultsPane(bool summary, QWidget* parent) {
    return new MeetingResultsView(state_->model(), services_.main, services_.clipboard, services_.transcriptDisplay,
                                  state_->meeting(), summary, parent);
}

void MeetingDetailView::followRename() {
    // At most one sheet is open: while renameSheet_ still points at a live dialog, a further
    // request opens nothing.
    if (!state_->showRename() || renameSheet_ != nullptr) return;
    // Parented to the window, not to this view, so the destructor removes it explicitly.
    auto* sheet = new MeetingRenameSheet(state_->model(), state_->meeting(), window());
    renameSheet_ = sheet;
    // Any finish, accepted or rejected, is reported to the state through renameClosed.
    connect(sheet, &QDialog::finished, this, [this] { state_->renameClosed(); });
    sheet->open();
}

}  // namespace varnelo
