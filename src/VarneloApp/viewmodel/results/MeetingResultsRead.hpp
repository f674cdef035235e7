#pragma once

#include "MeetingCore/RecordingClock.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptDocument.hpp"
#include "MeetingCore/Uuid.hpp"
#include "VarneloApp/viewmodel/results/TranscriptPresentation.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace varnelo {

// One reading of a meeting's results from its folder and the job database, in the order the
// results pane takes them: the recording clock, the transcript, the job counts, the summary and
// the summary's evidence check. A failing step ends the reading; the steps before it keep what
// they read, the later ones read nothing. Plain values, so it runs on any thread.
struct MeetingResultsRead {
    // Each present when its step succeeded.
    std::optional<std::optional<RecordingClock>> clock;
    std::shared_ptr<const TranscriptDocument> document;
    std::shared_ptr<const TranscriptPresentation> transcript;
    // The transcript's fingerprint; no value when it cannot be computed (the summary then
    // counts as outdated).
    std::optional<std::string> fingerprint;
    std::optional<std::map<std::string, int>> stats;
    // A summary that passed its check or was not checked since it is outdated.
    std::optional<SummaryArtifact> artifact;
    // The German description of the failure that ended the reading.
    std::optional<std::string> error;

    static MeetingResultsRead read(const Uuid& meeting, const std::filesystem::path& root,
                                   const SQLiteJobStore& database);
    // Whether a summary made from `fingerprint`'s transcript is outdated against this one.
    static bool outdated(const std::optional<std::string>& documentFingerprint, const SummaryArtifact& artifact);
};

}  // namespace varnelo
