#pragma once

#include "VarneloApp/viewmodel/results/MeetingResults.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"
#include "VarneloApp/viewmodel/results/SummaryContent.hpp"

#include <optional>
#include <string>
#include <vector>

namespace varnelo {

// The summary tab of a meeting's results pane: the hint for the next summary with its limit,
// the request to the processing controller, the notices about an outdated summary and the
// summary's four sections with their sources. Derived afresh from the pane's state, the view
// model and the processing controller at every call; it keeps nothing of its own, so the pane
// redraws it whenever one of them changes.
class MeetingSummary {
public:
    enum class Body {
        // No summary loaded: "Noch keine Zusammenfassung".
        placeholder,
        // A summary made from another transcript: only the notice stands.
        outdated,
        sections,
    };

    static constexpr const char* titleNotice =
        "Der automatische Meeting-Titel wird gerade erstellt. Die Zusammenfassung ist anschließend verfügbar.";

    MeetingSummary(const RecorderViewModel& model, MeetingResults& results) : model_(model), results_(results) {}

    // The hint editor: editable unless this meeting's summary is being made.
    bool canEditHint() const;
    // "<characters> / 1.500 Zeichen", red once over the limit.
    std::string hintCounter() const;
    bool hintTooLong() const;

    // "Zusammenfassen" or "Neu zusammenfassen".
    std::string requestLabel() const;
    // No worker runs, nothing records, the hint fits, the transcript has text, and its work is
    // done (or can no longer be done, as the audio was removed).
    bool canRequest() const;
    // Asks the processing controller for a summary of this meeting with the hint as typed; the
    // pane follows the controller's state from then on.
    void request();
    // The automatic title of some meeting is being made; the summary waits for it.
    bool showsTitleNotice() const;

    // The transcript-changed or the prompt-changed notice, or none.
    std::optional<std::string> notice() const;
    Body body() const;
    // A search with words that matches no point.
    bool showsNoSearchResults() const;
    // The sections with the points that match the search.
    std::vector<SummaryContent::Section> sections() const;
    // Opens the evidence sheet with the point's cited segments, anew at every call.
    void showSources(const SummaryContent::Point& point);

private:
    const RecorderViewModel& model_;
    MeetingResults& results_;
};

}  // namespace varnelo
