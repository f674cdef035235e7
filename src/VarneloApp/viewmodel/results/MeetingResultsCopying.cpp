/*
 * Copies the pane's transcript or summary to the clipboard under the meeting's export header,
 * stores the outcome as copy feedback, and sends failed jobs back for another try.
 */
#include "VarneloApp/viewmodel/results/MeetingResults.hpp"

#include "MeetingCore/MeetingExport.hpp"

namespace varnelo {

std::string MeetingResults::copyHeader() const {
    return MeetingExport::header(model_.drafts().meetingForExport(meeting_), true, recordingClock_);
}

void MeetingResults::copyTranscript() {
    if (!document_) return;
    const std::string body = MeetingExport::transcriptText(*document_, false);
    // An empty transcript body counts as a failed copy, and the clipboard is left untouched.
    if (body.empty()) {
        assign(copyStatus_, std::string(copyFailed), Change::feedback);
        return;
    }
    const bool done = clipboard_.replaceText(copyHeader() + "\n\nTranskript:\n\n" + body);
    assign(copyStatus_, std::string(done ? copied : copyFailed), Change::feedback);
}

void MeetingResults::copySummary() {
    if (!artifact_) return;
    const std::string body = MeetingExport::summaryText(artifact_->summary(), true);
    const bool done = clipboard_.replaceText(copyHeader() + "\n\nZusammenfassung:\n\n" + body);
    assign(summaryCopyStatus_, std::string(done ? copied : copyFailed), Change::feedback);
    // Each copy shows its feedback for the full time, counted from the last copy.
    const std::uint64_t feedback = ++summaryCopyFeedbackID_;
    const std::weak_ptr<MeetingResults> weak = weak_from_this();
    // The timer holds only a weak pointer, so it is skipped if the pane is gone by then. An older
    // timer finds a higher ID and leaves newer feedback alone.
    main_.postAfter(summaryCopyFeedbackDuration, [weak, feedback] {
        const auto results = weak.lock();
        if (!results || results->summaryCopyFeedbackID_ != feedback) return;
        results->assign(results->summaryCopyStatus_, std::string(), Change::feedback);
    });
}

void MeetingResults::retry() {
    // The reload follows the retry request so the pane reads the jobs' state after it. If a
    // reading is already running, the reload only marks one more reading.
    model_.inference().retry(meeting_.id);
    reload();
}

}  // namespace varnelo
