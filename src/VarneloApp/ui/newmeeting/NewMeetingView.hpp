#pragma once

#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/support/Executor.hpp"

#include <QScrollArea>

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace varnelo {

class AudioSetupControls;
class NewMeeting;
class QuietPanel;
class RecorderViewModel;
class SourceSelectionView;
class StatusNotice;

// The screen on which a recording begins: the meeting's title and sources, the audio set-up
// row, the meeting's details, the consent and "Aufnahme starten" (or, after a finalisation that
// did not complete, "Sicherung erneut abschließen"), the view model's error and warning, and
// what happens to the audio. Its rules are `NewMeeting`'s; while it is in the window the
// level preview runs when it may, and it is switched off when the screen goes away.
class NewMeetingView : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int contentWidth = 580;

    NewMeetingView(RecorderViewModel& model, Executor& main, QWidget* parent = nullptr);
    ~NewMeetingView() override;

    NewMeeting& screen() { return *screen_; }
    QLineEdit* titleField() const { return title_; }
    SourceSelectionView* sources() const { return sources_; }
    AudioSetupControls* setupControls() const { return setup_; }
    QuietPanel* sourcesPanel() const { return sourcesPanel_; }
    QuietPanel* detailsPanel() const { return detailsPanel_; }
    QCheckBox* consent() const { return consent_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* retryButton() const { return retry_; }
    QProgressBar* progress() const { return progress_; }
    QLabel* trackDescription() const { return trackDescription_; }
    StatusNotice* errorNotice() const { return error_; }
    StatusNotice* warningNotice() const { return warning_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeHeader(QWidget* parent);
    QuietPanel* makeSourcesPanel(QWidget* parent);
    QuietPanel* makeDetailsPanel(QWidget* parent);
    QWidget* makeConsentAndStart(QWidget* parent);
    QWidget* makeFooter(QWidget* parent);
    void render();
    void followScheme();
    void leave();

    RecorderViewModel& model_;
    std::unique_ptr<NewMeeting> screen_;
    bool shown_ = false;
    QLineEdit* title_ = nullptr;
    SourceSelectionView* sources_ = nullptr;
    AudioSetupControls* setup_ = nullptr;
    QuietPanel* sourcesPanel_ = nullptr;
    QuietPanel* detailsPanel_ = nullptr;
    QCheckBox* consent_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* retry_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* trackDescription_ = nullptr;
    StatusNotice* error_ = nullptr;
    StatusNotice* warning_ = nullptr;
    std::vector<ChangeObservers::Subscription> subscriptions_;
};

}  // namespace varnelo
