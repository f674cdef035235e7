#pragma once

#include "MeetingCore/AudioRemoval.hpp"
#include "MeetingCore/AudioRetentionPolicy.hpp"
#include "MeetingCore/Date.hpp"
#include "MeetingCore/Uuid.hpp"
#include "VarneloApp/support/Executor.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderContext.hpp"

#include <chrono>
#include <exception>
#include <functional>
#include <vector>

namespace varnelo {

class MeetingAudio;
class RecordingSession;

// How long the audio of finished meetings is kept, and the sweeps that move audio past that
// time to the trash. Published in the group `RecorderChange::storage`.
class AudioRetention {
public:
    using Done = std::function<void()>;

    static constexpr Executor::Clock::duration interval = std::chrono::seconds(60);

    AudioRetention(RecorderContext& context, RecordingSession& recording, MeetingAudio& audio)
        : context_(context), recording_(recording), audio_(audio) {}

    // Reads the stored setting of the data folder; when that fails all audio is kept, and the
    // warning says so.
    void load();
    const AudioRetentionPolicy& policy() const { return policy_; }
    // Validates and stores the setting, then sweeps once. Throws MeetingError.
    void save(const AudioRetentionPolicy& policy);
    // The periodic sweeps, every `interval` from now on (once per recorder).
    void startChecks();
    // One sweep against `now`, moving due audio with `trash`.
    void apply(Date now, AudioRemoval::TrashOperation trash, Done done = {});

private:
    // The next periodic sweep, one interval from now.
    void scheduleCheck();
    // The library update after a sweep, shown at once; `recorded` once it is in the file or
    // failed, with what it failed with.
    void recordRemovedAudio(const std::vector<Uuid>& removed, Completion recorded);
    void sweepEnded(std::exception_ptr error);

    RecorderContext& context_;
    RecordingSession& recording_;
    MeetingAudio& audio_;
    AudioRetentionPolicy policy_;
    bool checksStarted_ = false;
};

}  // namespace varnelo
