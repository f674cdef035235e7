#pragma once

#include "VarneloApp/viewmodel/ports/Clipboard.hpp"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace varnelo {

class MeetingResults;

// Copying one results pane's transcript or summary to the clipboard, and the feedback each
// copy leaves ("Kopiert" or "Kopieren fehlgeschlagen"). Published in
// `MeetingResults::Change::feedback`.
class ResultsCopying {
public:
    static constexpr std::string_view copied = "Kopiert";
    static constexpr std::string_view copyFailed = "Kopieren fehlgeschlagen";
    static constexpr std::chrono::seconds summaryCopyFeedbackDuration{2};

    ResultsCopying(MeetingResults& results, Clipboard& clipboard) : results_(results), clipboard_(clipboard) {}
    ResultsCopying(const ResultsCopying&) = delete;
    ResultsCopying& operator=(const ResultsCopying&) = delete;

    const std::string& copyStatus() const { return copyStatus_; }
    const std::string& summaryCopyStatus() const { return summaryCopyStatus_; }
    // Puts the header and the corrected transcript on the clipboard; "Kopiert" or "Kopieren
    // fehlgeschlagen" (an empty transcript leaves the clipboard as it was).
    void copyTranscript();
    // Puts the header and the summary on the clipboard; its feedback clears 2 seconds after
    // the last summary copy.
    void copySummary();

    // The transcript shown changed: its copy feedback no longer speaks of it.
    void clearTranscriptStatus();
    // The summary's feedback goes with a switch of tab or meeting.
    void clearSummaryStatus();
    // Another meeting is shown: the transcript's feedback goes without being published (the
    // pane announces the new meeting as a whole), the summary's as on a switch of tab.
    void clear();

private:
    // The meeting folder's copy header with the meeting's unsaved details.
    std::string copyHeader() const;
    void setStatus(std::string& status, std::string_view value);

    MeetingResults& results_;
    Clipboard& clipboard_;
    std::string copyStatus_;
    std::string summaryCopyStatus_;
    std::uint64_t summaryCopyFeedbackID_ = 0;
};

}  // namespace varnelo
