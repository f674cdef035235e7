#pragma once

#include "MeetingCore/MeetingEntry.hpp"
#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/support/Executor.hpp"
#include "VarneloApp/viewmodel/ports/Clipboard.hpp"
#include "VarneloApp/viewmodel/results/MeetingResults.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace varnelo {

class ProcessingBadge;
class ResultsSearchBar;
class ResultsSheets;
class StatusNotice;
class TranscriptAppearance;
class TranscriptPane;

// The results pane of one meeting for the "Transkript" or the "Zusammenfassung" tab: the title
// with the processing badge and the copy controls, the row about unfinished work, the error
// and removed-audio notices, the search row and the content (the transcript pane, or the
// summary pane). It reloads whenever it is shown; its state lives in `results()`.
class MeetingResultsView : public QWidget {
    Q_OBJECT

public:
    MeetingResultsView(RecorderViewModel& model, Executor& main, Clipboard& clipboard,
                       TranscriptAppearance& preferences, const MeetingEntry& meeting, bool summary,
                       QWidget* parent = nullptr);
    ~MeetingResultsView() override;

    MeetingResults& results() const { return *results_; }
    // The meeting shown, handed in by the detail view whenever it changes.
    void setMeeting(const MeetingEntry& meeting);

    ProcessingBadge* badge() const { return badge_; }
    QPushButton* copyTranscriptButton() const { return copyTranscript_; }
    QPushButton* copySummaryButton() const { return copySummary_; }
    QLabel* copyFeedback() const { return copyFeedback_; }
    QLabel* unfinishedText() const { return unfinished_; }
    QPushButton* retryButton() const { return retry_; }
    StatusNotice* errorNotice() const { return errorNotice_; }
    StatusNotice* audioNotice() const { return audioNotice_; }
    ResultsSearchBar* searchBar() const { return searchBar_; }
    TranscriptPane* transcript() const { return transcript_; }
    ResultsSheets* sheets() const { return sheets_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    std::shared_ptr<MeetingResults> results_;
    ProcessingBadge* badge_;
    QLabel* copyFeedback_;
    QPushButton* copyTranscript_;
    QPushButton* copySummary_;
    QWidget* unfinishedRow_;
    QLabel* unfinished_;
    QPushButton* retry_;
    StatusNotice* errorNotice_;
    StatusNotice* audioNotice_;
    ResultsSearchBar* searchBar_;
    QVBoxLayout* content_;
    TranscriptPane* transcript_ = nullptr;
    ResultsSheets* sheets_;
    std::vector<ChangeObservers::Subscription> observers_;
};

}  // namespace varnelo
