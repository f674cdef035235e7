#pragma once

#include "VarneloApp/capture/MicrophoneEnumerator.hpp"

namespace varnelo {

class CaptureEnvironment;

// The microphones of the sound server: every source that is not the monitor of an output, in
// the server's own order, with the source name as id (what a recording asks for) and its
// description as name. Asks on the environment's control queue, never on the main thread.
class PulseMicrophoneEnumerator final : public MicrophoneEnumerator {
public:
    // `environment` must outlive the enumerator.
    explicit PulseMicrophoneEnumerator(CaptureEnvironment& environment) : environment_(environment) {}

    // When the sound server cannot be asked, `done` gets its error and no list.
    void microphones(Handler done) override;

private:
    CaptureEnvironment& environment_;
};

}  // namespace varnelo
