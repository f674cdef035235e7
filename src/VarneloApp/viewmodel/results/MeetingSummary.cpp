/*
 * Derives the summary tab's controls from the results pane, the recorder and the processing
 * controller on every call, and forwards requests and source selections to them.
 */
#include "VarneloApp/viewmodel/results/MeetingSummary.hpp"

#include "MeetingCore/LiveTextSearch.hpp"

namespace varnelo {

bool MeetingSummary::canEditHint() const {
    // The hint locks only while the controller's summary session belongs to this meeting.
    return model_.inference().summarySession() != results_.meeting().id;
}

std::string MeetingSummary::hintCounter() const { return SummaryContent::hintCounter(results_.summaryPrompt()); }

bool MeetingSummary::hintTooLong() const { return !SummaryContent::hintFits(results_.summaryPrompt()); }

std::string MeetingSummary::requestLabel() const { return SummaryContent::requestLabel(results_.artifact().has_value()); }

bool MeetingSummary::canRequest() const {
    const auto& document = results_.document();
    // Example: with 2 unfinished jobs and the audio kept, workDone is false; with the audio
    // removed it is true whatever the jobs.
    const bool workDone = results_.audioRemoved() || (results_.unfinished() == 0 && !results_.diarizationPending());
    return !model_.inference().isRunning() && !model_.recording().isRecording() && !hintTooLong() && workDone &&
           document && !document->segments.empty();
}

void MeetingSummary::request() {
    model_.inference().summarize(results_.meeting().id, results_.summaryPrompt());
}

bool MeetingSummary::showsTitleNotice() const { return model_.inference().titleSession().has_value(); }

std::optional<std::string> MeetingSummary::notice() const {
    return SummaryContent::notice(results_.stale(), results_.summaryInstructionsChanged());
}

MeetingSummary::Body MeetingSummary::body() const {
    // A missing artifact takes precedence over staleness; only a current summary shows its
    // sections.
    if (!results_.artifact()) return Body::placeholder;
    if (results_.stale()) return Body::outdated;
    return Body::sections;
}

bool MeetingSummary::showsNoSearchResults() const {
    const ResultsSearch& search = results_.search();
    // An empty query never shows the notice, even with zero hits.
    return body() == Body::sections && !LiveTextSearch(search.searchQuery()).isEmpty() && search.searchCount() == 0;
}

std::vector<SummaryContent::Section> MeetingSummary::sections() const {
    if (body() != Body::sections) return {};
    return SummaryContent::sections(results_.artifact()->summary(), results_.search().searchQuery());
}

void MeetingSummary::showSources(const SummaryContent::Point& point) {
    // The random ID makes two selections of the same segments differ.
    results_.setEvidence(EvidenceSelection{Uuid::random(), point.sourceSegmentIDs});
}

}  // namespace varnelo
