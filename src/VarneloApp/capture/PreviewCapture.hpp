#pragma once

#include "VarneloApp/capture/CaptureEvent.hpp"
#include "VarneloApp/support/AsyncOperation.hpp"
#include "VarneloApp/support/CancellationToken.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace varnelo {

// What the level preview drives: a capture that measures levels. Used on the main thread.
class PreviewCapture {
public:
    // Receives the capture's events on its capture queue.
    using EventHandler = std::function<void(const CaptureEvent&)>;

    virtual ~PreviewCapture() = default;

    // The capture holds audio resources: sound-server streams of a track exist (also for a
    // start that got that far and was then abandoned).
    virtual bool hasActiveCapture() const = 0;
    // The German sentence naming the step the last start reached; shown when a start does not
    // finish in time.
    virtual std::string startupHint() const = 0;

    // Starts capturing `applicationPID` (0: no meeting sound, -1: the whole system) and the
    // microphone `microphoneID` (none: the default one; the input-off id: no microphone).
    // `done` runs later on the main executor.
    virtual void start(std::int32_t applicationPID, std::optional<std::string> microphoneID,
                       CancellationToken cancellation, Completion done) = 0;
    // Stops everything the capture started; `done` runs later on the main executor.
    virtual void stop(CancellationToken cancellation, Completion done) = 0;
};

}  // namespace varnelo
