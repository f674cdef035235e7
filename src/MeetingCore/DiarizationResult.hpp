#pragma once

#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/SpeakerTurn.hpp"
#include "MeetingCore/Uuid.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace varnelo {

// A meeting's speaker assignment: the turns the streaming diarization found on both tracks.
// The speech worker keeps it as "diarization.json" in the meeting folder, rewritten with
// `finished` false after each window it adds and with `finished` true once it is complete.
// Speaker IDs are the diarizer's number per track: "mic:" and the number on the microphone
// track, the number alone on the meeting track, numbered anew in every generation.
struct DiarizationResult {
    static constexpr std::string_view fileName = "diarization.json";
    // Version 2 covers the microphone track as well as the meeting track; 1 is still read.
    static constexpr std::int64_t currentVersion = 2;

    std::int64_t version = currentVersion;
    // The meeting; must be the one whose folder holds the file.
    Uuid sessionID;
    // One diarization run. Speaker names are given for one generation and hidden in any other.
    Uuid generation;
    bool finished = false;
    // In any order; they may overlap. A turn without a source belongs to the meeting track.
    std::vector<SpeakerTurn> turns;

    DiarizationResult(Uuid session, Uuid run, bool complete, std::vector<SpeakerTurn> speakerTurns,
                      std::int64_t resultVersion = currentVersion);

    // Nothing is checked on reading; the transcript's loading checks session, version and turns.
    Json toJson() const;
    static DiarizationResult fromJson(const Json& json);
};

}  // namespace varnelo
