#pragma once

#include "MeetingCore/AudioSource.hpp"
#include "MeetingCore/Uuid.hpp"
#include "Vocatrix/DiarizationTrack.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace varnelo {

// Streaming speaker assignment of one meeting at a time. After each transcribed window the
// meeting's audio of both tracks is fed up to the window's end and the turns found so far are
// written to the meeting's "diarization.json" as unfinished; when the worker turns to another
// meeting or runs out of work the streams are finished and the file is written as finished.
// Every new start on a meeting (a new run, after a failed job, in recovery) gets a new
// generation and feeds the meeting from its beginning; the file is replaced, never merged.
class MeetingDiarization {
public:
    // Chunks ending up to this much after the requested end are fed with it.
    static constexpr double endToleranceSeconds = 0.05;
    // Recovery feeds everything a recording can hold.
    static constexpr double recoveryEndSeconds = 86'400;

    // `diarizer` stays owned by the caller and must outlive this object.
    MeetingDiarization(nemo_speech_diar* diarizer, std::filesystem::path root);

    // Feeds the meeting's chunks that end by `until` (plus the tolerance) and are not fed yet,
    // finishing another meeting first, then writes the turns as unfinished.
    void diarize(const Uuid& session, double until);
    // Finishes the current meeting's streams, writes its turns as finished and forgets it.
    // Nothing happens without a current meeting.
    void finish();
    // Diarizes again every meeting whose stored assignment is unfinished. A meeting that fails
    // does not stop the others: what it has is stored as finished (so it is not retried
    // forever) and `meetingFailed` gets the failure's message.
    void recoverUnfinished(const std::function<void(const std::string&)>& meetingFailed);
    // Forgets the current meeting without finishing or writing anything (after a failed job).
    void reset();

private:
    void persist(bool finished);
    std::filesystem::path folder(const Uuid& session) const;
    DiarizationTrack& track(AudioSource source);
    void recover(const Uuid& session);
    void finishWithWhatItHas() noexcept;

    nemo_speech_diar* diarizer_;
    std::filesystem::path root_;
    std::map<AudioSource, std::unique_ptr<DiarizationTrack>> tracks_;
    std::optional<Uuid> sessionID_;
    Uuid generation_ = Uuid::random();
};

}  // namespace varnelo
