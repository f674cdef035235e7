#pragma once

#include "VarneloApp/viewmodel/newmeeting/RecordingControls.hpp"

#include <QWidget>

#include <optional>
#include <utility>

class QLabel;
class QProgressBar;
class QPushButton;

namespace varnelo {

class TrackMeter;

// The live panel of the meeting being recorded: the state with its dot and the saved chunks,
// both track meters, the preparing row with "Aufnahmestart abbrechen", and the control row
// (pause, mute, stop, or "Sicherung erneut abschließen"). It draws `RecordingControls` and
// forwards the buttons; the detail view wraps it in a quiet panel.
class RecordingControlsView : public QWidget {
    Q_OBJECT

public:
    explicit RecordingControlsView(QWidget* parent = nullptr);

    void render(const RecordingControls::State& state);

    QLabel* title() const { return title_; }
    QLabel* chunks() const { return chunks_; }
    TrackMeter* microphone() const { return microphone_; }
    TrackMeter* meeting() const { return meeting_; }
    QWidget* preparingRow() const { return preparing_; }
    QLabel* status() const { return status_; }
    QPushButton* cancelStartButton() const { return cancelStart_; }
    QWidget* controlRow() const { return controls_; }
    QPushButton* retryButton() const { return retry_; }
    QPushButton* pauseButton() const { return pause_; }
    QPushButton* muteButton() const { return mute_; }
    QPushButton* stopButton() const { return stop_; }
    QProgressBar* progress() const { return progress_; }

Q_SIGNALS:
    void cancelStartRequested();
    void pauseRequested();
    void muteRequested();
    // "Beenden", and the retry of a stop that failed.
    void stopRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeStatusRow();
    QWidget* makePreparingRow();
    QWidget* makeControlRow();
    void paintIcons();

    class Dot;
    Dot* dot_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* chunks_ = nullptr;
    TrackMeter* microphone_ = nullptr;
    TrackMeter* meeting_ = nullptr;
    QWidget* preparing_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* cancelStart_ = nullptr;
    QWidget* controls_ = nullptr;
    QPushButton* retry_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* mute_ = nullptr;
    QPushButton* stop_ = nullptr;
    QProgressBar* progress_ = nullptr;
    RecordingControls::State shown_;
    // The pause and mute symbols drawn last.
    std::optional<std::pair<RecordingControls::Icon, RecordingControls::Icon>> paintedIcons_;
};

}  // namespace varnelo
