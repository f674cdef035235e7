#pragma once

#include "VarneloApp/capture/PreviewCapture.hpp"
#include "VarneloApp/support/AsyncOperation.hpp"

namespace varnelo {

// What a recording drives beyond the level preview: pausing both tracks and muting the
// microphone. Used on the main thread; `done` runs later on the main executor.
class RecordingCapture : public PreviewCapture {
public:
    virtual void setPaused(bool paused, Completion done) = 0;
    virtual void setMuted(bool muted, Completion done) = 0;
};

}  // namespace varnelo
