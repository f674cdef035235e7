#pragma once

#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/viewmodel/results/MeetingResults.hpp"
#include "VarneloApp/viewmodel/results/MeetingSummary.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include <QWidget>

#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace varnelo {

class MeetingEmptyState;
class StatusNotice;
class SummaryDocumentView;
class ThemedLabel;

// The summary tab's content: the hint for this meeting's next summary with its counter and the
// request button, the notice about an outdated summary, and the summary in its four sections
// (or the empty state). It draws what `MeetingSummary` derives and forwards the user's typing,
// the request and the opened sources.
class MeetingSummaryView : public QWidget {
    Q_OBJECT

public:
    MeetingSummaryView(const RecorderViewModel& model, MeetingResults& results, QWidget* parent = nullptr);

    QPlainTextEdit* hintEditor() const { return hint_; }
    ThemedLabel* counter() const { return counter_; }
    QPushButton* requestButton() const { return request_; }
    QLabel* titleNotice() const { return titleNotice_; }
    StatusNotice* notice() const { return notice_; }
    MeetingEmptyState* placeholder() const { return placeholder_; }
    QLabel* noResults() const { return noResults_; }
    SummaryDocumentView* document() const { return document_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    // The hint editor on the panel colour of the scheme shown.
    void paintHintPanel();
    void renderHint();

    MeetingResults& results_;
    MeetingSummary summary_;
    QPlainTextEdit* hint_;
    ThemedLabel* counter_;
    QPushButton* request_;
    QLabel* titleNotice_;
    StatusNotice* notice_;
    MeetingEmptyState* placeholder_;
    QLabel* noResults_;
    SummaryDocumentView* document_;
    std::vector<ChangeObservers::Subscription> observers_;
};

}  // namespace varnelo
