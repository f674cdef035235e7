#pragma once

#include "support/app/RecorderHarness.hpp"

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/Date.hpp"
#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/TranscriptSegment.hpp"
#include "MeetingCore/TranscriptionWindow.hpp"
#include "MeetingCore/Uuid.hpp"

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace varnelo::test {

// Meetings put into a data folder through the core, as earlier runs of the app and of the
// speech worker left them: folders and chunks by the chunk store, registrations and jobs in
// the job database, entries through the library, event logs through its writer, in the
// harness's data folder. Entries are seeded before the view model opens the folder (the
// library is read once, when it opens).
class SeededMeetings {
public:
    explicit SeededMeetings(const RecorderHarness& harness);

    // A new meeting folder with `seconds` of audio on each track from `start` on, committed in
    // chunks of at most 10 seconds and registered; returns the chunks.
    std::vector<AudioChunk> record(const Uuid& meeting, const std::vector<AudioSource>& tracks, double seconds,
                                   double start = 0);
    // One more chunk of `seconds` at `start` for a meeting recorded before.
    AudioChunk commit(const Uuid& meeting, AudioSource source, double start, double seconds);
    // What the recogniser heard in a window.
    using Recognised = std::function<std::vector<TranscriptSegment>(const TranscriptionWindow&)>;
    // One segment in the window's first second.
    static std::vector<TranscriptSegment> greeting(const TranscriptionWindow& window);

    // Queues the chunks' windows (tails too) and works every waiting job as the speech worker
    // does, each result checked against its window; stores the meeting's finished speaker
    // assignment (no speakers).
    void transcribe(const Uuid& meeting, const std::vector<AudioChunk>& chunks,
                    const Recognised& recognised = greeting);
    // Adds the entry to "library.json" (after the ones there).
    void enter(const MeetingEntry& entry) const;
    // An entry for a recorded meeting: title "Wochenrunde", the chunks' count and end.
    static MeetingEntry entryOf(const Uuid& meeting, std::string_view state, const std::vector<AudioChunk>& chunks);
    // Appends an event of `kind` dated `date` to the meeting's "events.json".
    void logEvent(const Uuid& meeting, std::string_view kind, Date date) const;

    std::filesystem::path folder(const Uuid& meeting) const;

    // The version of the speech results `transcribe` stores: 1 is what workers wrote before
    // they told the microphone's speakers apart.
    std::int64_t resultVersion;
    const RecorderHarness& harness;
    std::filesystem::path root;
    DurableChunkStore store;
    SQLiteJobStore database;

private:
    std::int64_t nextSequence_ = 0;
};

}  // namespace varnelo::test
