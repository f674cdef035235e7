#pragma once

#include "Brevalor/SourceIDs.hpp"
#include "Brevalor/SummaryCommand.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/TranscriptDocument.hpp"

#include <map>
#include <string>
#include <string_view>

namespace varnelo {

// One meeting as a summary worker run finds it once every check before the model has passed:
// its job statistics (read once), its transcript, the transcript's fingerprint (the state the
// results are made from) and the source ids under which the model sees the segments.
class SummaryRun {
public:
    // Reads the meeting's job statistics and transcript and checks, in this order, failing with
    // MeetingError invalidData:
    //  - no job of the meeting pending, running or failed, unless its audio was removed:
    //    "Sprachverarbeitung muss zuerst vollständig abgeschlossen sein.";
    //  - the transcript loads (its own failures pass through) and has a segment:
    //    "Noch kein Transkript zum Zusammenfassen.";
    //  - the speaker assignment is finished, unless the audio was removed (asked again):
    //    "Die Sprecherzuordnung muss zuerst abgeschlossen sein.".
    // The database must outlive the run; it is only read.
    SummaryRun(SummaryCommand command, const SQLiteJobStore& database);

    const SummaryCommand& command() const { return command_; }
    const TranscriptDocument& document() const { return document_; }
    const std::string& transcriptFingerprint() const { return transcriptFingerprint_; }
    const SourceIDs& sources() const { return sources_; }

    // Whether a job of the meeting was pending, running or failed when the run started.
    bool speechUnfinished() const;

    // Loads the transcript again and throws MeetingError invalidData `message` when it is no
    // longer the one the run started from (an edit, a speaker name, a new result).
    void requireUnchangedTranscript(std::string_view message) const;

private:
    SummaryCommand command_;
    const SQLiteJobStore& database_;
    std::map<std::string, int> jobStats_;
    TranscriptDocument document_;
    std::string transcriptFingerprint_;
    SourceIDs sources_;
};

}  // namespace varnelo
