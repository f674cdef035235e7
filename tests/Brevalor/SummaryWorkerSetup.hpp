#pragma once

// A data folder with one fully transcribed meeting (its chunk committed by the chunk store, its
// transcription job completed with a speech result in the job database, its speaker assignment
// finished), a models folder with a tiny chat model and its catalog, and the real summary worker
// started on them as a child process.

#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptSegment.hpp"

#include "support/RecordedMeeting.hpp"
#include "support/TempDirectory.hpp"
#include "support/TinyChatModel.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo::test {

// What one run of the worker reported and how it ended.
struct WorkerRun {
    int exitStatus = -1;  // -1 when a signal ended it
    std::vector<std::string> states;
    std::optional<std::string> failure;  // the message of "failed"
};

class SummaryWorkerSetup {
public:
    static constexpr double segmentSpacing = 0.1;

    // One 10-second chunk on the meeting track, transcribed into one segment per text (the
    // i-th from i × 0.1 s, 0.05 s long), with a finished speaker assignment: speaker "1"
    // before 5 s, speaker "2" after. Returns the segments as recognised.
    std::vector<TranscriptSegment> transcribe(const std::vector<std::string>& texts);

    // Writes the chat model (the catalog's file name) and a catalog file that describes it.
    void useModel(const TinyChatModel::Script& script);
    void useModel(std::string_view answer) { useModel(TinyChatModel::Script{TinyChatModel::cutIntoPieces(answer)}); }
    void useRandomModel(std::uint32_t seed);

    // --protocol 1 --root … --models … --session …, and --title-only for a title.
    std::vector<std::string> arguments(bool titleOnly) const;
    // Runs the worker with these arguments (the program path is put first) to its end.
    WorkerRun run(const std::vector<std::string>& workerArguments) const;
    WorkerRun runTitle() const { return run(arguments(true)); }
    WorkerRun runSummary() const { return run(arguments(false)); }
    // Runs the worker in the mode; once it has sent `state`, stops it (SIGSTOP), calls `edit`
    // and lets it go on to its end.
    WorkerRun runEditingAt(bool titleOnly, std::string_view state, const std::function<void()>& edit) const;
    // The environment the worker is started with.
    std::map<std::string, std::string> environment() const;

    // The fingerprint of the transcript as it is now.
    std::string fingerprint() const { return SummaryArtifact::fingerprint(meeting.load()); }
    std::filesystem::path partCache() const { return meeting.folder() / "summary-parts"; }

    RecordedMeeting meeting;
    TempDirectory models;
    std::filesystem::path catalogFile = models / "catalog.json";
};

// Reads status lines; each must be one JSON object with the version as the string "1".
WorkerRun readStatusLines(int exitStatus, const std::string& output);

}  // namespace varnelo::test
