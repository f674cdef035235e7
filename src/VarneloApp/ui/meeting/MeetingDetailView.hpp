#pragma once

#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/ui/meeting/MeetingViewServices.hpp"
#include "VarneloApp/viewmodel/meeting/MeetingDetail.hpp"

#include <QDialog>
#include <QPointer>
#include <QScrollArea>

#include <memory>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace varnelo {

struct MeetingEntry;
class MeetingContentTabs;
class MeetingHeaderView;
class MeetingNotesView;
class QuietPanel;
class RecorderViewModel;
class RecordingControlsView;
class StatusNotice;

// The pane of one meeting in the workspace's detail column, one scrolling page: the header
// with its actions menu, the recording controls while this meeting is recorded (else the two
// audio buttons), the view model's error and warning, the tabs, and the chosen tab's content
// (the notes, or the transcript or summary pane). Its rules are `MeetingDetail`'s; the
// confirmations go through `MeetingQuestions`. Made anew for each meeting shown.
class MeetingDetailView : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int contentWidth = 840;

    MeetingDetailView(RecorderViewModel& model, const MeetingEntry& meeting, MeetingDetail::TabBinding tab,
                      const MeetingViewServices& services, QWidget* parent = nullptr);
    ~MeetingDetailView() override;

    MeetingDetail& state() { return *state_; }
    MeetingHeaderView* header() const { return header_; }
    QuietPanel* recordingPanel() const { return recordingPanel_; }
    RecordingControlsView* recordingControls() const { return recording_; }
    QWidget* audioRow() const { return audioRow_; }
    QPushButton* fullAudioButton() const { return fullAudio_; }
    QPushButton* reprocessButton() const { return reprocess_; }
    StatusNotice* errorNotice() const { return error_; }
    StatusNotice* warningNotice() const { return warning_; }
    MeetingContentTabs* tabs() const { return tabs_; }
    // The content of the chosen tab; the notes view while "Notizen" is chosen.
    QWidget* tabContent() const { return content_; }
    MeetingNotesView* notes() const;
    // The rename sheet while it is open.
    QDialog* renameSheet() const { return renameSheet_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeAudioRow(QWidget* parent);
    void render();
    void renderRecording();
    void showTabContent();
    void followRename();
    // The transcript pane, or with `summary` the summary pane, of this meeting.
    QWidget* resultsPane(bool summary, QWidget* parent);

    enum class Content { none, notes, transcript, summary };

    std::shared_ptr<MeetingDetail> state_;
    MeetingViewServices services_;
    QVBoxLayout* page_ = nullptr;
    MeetingHeaderView* header_ = nullptr;
    QuietPanel* recordingPanel_ = nullptr;
    RecordingControlsView* recording_ = nullptr;
    QWidget* audioRow_ = nullptr;
    QPushButton* fullAudio_ = nullptr;
    QPushButton* reprocess_ = nullptr;
    StatusNotice* error_ = nullptr;
    StatusNotice* warning_ = nullptr;
    MeetingContentTabs* tabs_ = nullptr;
    QWidget* content_ = nullptr;
    Content shownContent_ = Content::none;
    QPointer<QDialog> renameSheet_;
    bool appeared_ = false;
    std::vector<ChangeObservers::Subscription> subscriptions_;
};

}  // namespace varnelo
