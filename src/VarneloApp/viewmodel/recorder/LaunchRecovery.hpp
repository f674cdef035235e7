#pragma once

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/MeetingFolders.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderContext.hpp"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnelo {

class AudioRetention;
class RecordingSession;

// Brings the data folder back into a consistent state once per process: every chunk on disk
// registered and planned, the library reconciled with it, the full audio files built. Publishes
// `recoveredChunks` in the group `RecorderChange::storage`.
class LaunchRecovery {
public:
    using Done = std::function<void()>;

    LaunchRecovery(RecorderContext& context, RecordingSession& recording, AudioRetention& retention)
        : context_(context), recording_(recording), retention_(retention) {}

    // Once per process; the audio retention's periodic sweeps start after it.
    void recover(Done done = {});
    std::int64_t recoveredChunks() const { return recoveredChunks_; }

private:
    // The steps of `recover` after the chunk store's scan, after planning the jobs, and its end.
    void recoveryScanned(RecoveryReport report, MeetingFolders folders, Done done);
    void enqueueRecovered(std::shared_ptr<const std::vector<AudioChunk>> chunks, std::optional<std::string> found,
                          Done done);
    void buildRecoveredAudio(std::shared_ptr<const std::vector<AudioChunk>> chunks, std::optional<std::string> found,
                             Done done);
    void recoveryEnded(std::exception_ptr error, const Done& done);

    RecorderContext& context_;
    RecordingSession& recording_;
    AudioRetention& retention_;
    bool recovered_ = false;
    std::int64_t recoveredChunks_ = 0;
};

}  // namespace varnelo
