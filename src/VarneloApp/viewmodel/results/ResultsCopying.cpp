/*
 * Handles copying for one results pane. MeetingExport builds the body, and the header comes from
 * the view model's unsaved meeting details and the recording clock. Each outcome is stored as a
 * status, and setStatus publishes it in the feedback group only when it changes.
 */
#include "VarneloApp/viewmodel/results/ResultsCopying.hpp"

#include "MeetingCore/MeetingExport.hpp"
#include "VarneloApp/viewmodel/results/MeetingResults.hpp"

namespace varnelo {

std::string ResultsCopying::copyHeader() const {
    return MeetingExport::header(results_.model_.drafts().meetingForExport(results_.meeting()), true,
                                 results_.recordingClock());
}

void ResultsCopying::setStatus(std::string& status, std::string_view value) {
    // An unchanged status publishes nothing, so clearing an empty status or repeating the same
    // result causes no redraw.
    if (status == value) return;
    status = std::string(value);
    results_.notify(MeetingResults::Change::feedback);
}

void ResultsCopying::copyTranscript() {
    const auto& document = results_.document();
    if (!document) return;
    const std::string body = MeetingExport::transcriptText(*document, false);
    if (body.empty()) {
        setStatus(copyStatus_, copyFailed);
        return;
    }
    const bool done = clipboard_.replaceText(copyHeader() + "\n\nTranskript:\n\n" + body);
    setStatus(copyStatus_, done ? copied : copyFailed);
}

void ResultsCopying::copySummary() {
    const auto& artifact = results_.artifact();
    if (!artifact) return;
    const std::string body = MeetingExport::summaryText(artifact->summary(), true);
    const bool done = clipboard_.replaceText(copyHeader() + "\n\nZusammenfassung:\n\n" + body);
    setStatus(summaryCopyStatus_, done ? copied : copyFailed);
    // Each copy shows its feedback for the full time, counted from the last copy.
    const std::uint64_t feedback = ++summaryCopyFeedbackID_;
    const std::weak_ptr<MeetingResults> weak = results_.weak_from_this();
    results_.main_.postAfter(summaryCopyFeedbackDuration, [weak, feedback] {
        const auto results = weak.lock();
        if (!results || results->copying().summaryCopyFeedbackID_ != feedback) return;
        results->copying().clearSummaryStatus();
    });
}

void ResultsCopying::clearTranscriptStatus() { setStatus(copyStatus_, {}); }

void ResultsCopying::clearSummaryStatus() { setStatus(summaryCopyStatus_, {}); }

void ResultsCopying::clear() {
    copyStatus_.clear();
    clearSummaryStatus();
}

}  // namespace varnelo
