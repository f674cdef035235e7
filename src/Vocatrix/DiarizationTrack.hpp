#pragma once

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/DiarizationCursor.hpp"
#include "MeetingCore/SpeakerTurn.hpp"
#include "Vocatrix/LibraryHandles.hpp"

#include <filesystem>
#include <span>
#include <vector>

namespace varnelo {

// One track of the meeting being diarized: its own stream of the speech library, fed the
// track's chunks in time order with the gaps between them filled by silence, so that the
// stream's time is the recording's time.
class DiarizationTrack {
public:
    // The most samples handed to the library in one push, and in one buffer of silence.
    static constexpr std::size_t largestPush = 2560;
    static constexpr std::size_t largestSilence = 16000;
    // A stream reporting more intervals than this is refused.
    static constexpr std::int64_t mostIntervals = 1'000'000;

    // Opens a stream on the diarizer. Throws the library's text, or MeetingError invalidData
    // "Sprecherstrom konnte nicht geöffnet werden." when the library gave no stream.
    DiarizationTrack(nemo_speech_diar* diarizer, AudioSource source);

    // Feeds the chunk unless it was fed before: silence up to its start, then its samples from
    // the data folder `root` without the part that overlaps audio fed already.
    void feed(const AudioChunk& chunk, const std::filesystem::path& root);
    // Ends the stream: every interval becomes final.
    void finish();
    // The intervals so far as turns of this track, cut to the audio fed; empty ones dropped.
    std::vector<SpeakerTurn> turns() const;

private:
    void push(std::span<const float> samples);
    std::vector<nemo_speech_diar_segment> intervals() const;

    DiarizationStreamHandle stream_;
    DiarizationCursor cursor_;
};

}  // namespace varnelo
