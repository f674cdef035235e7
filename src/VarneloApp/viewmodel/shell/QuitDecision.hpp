#pragma once

#include "VarneloApp/viewmodel/shell/QuitReply.hpp"
#include "VarneloApp/viewmodel/shell/QuitState.hpp"

namespace varnelo {

// Whether the app may quit, as a function of the recorder's state alone.
//
// Without a view model the app quits at once. While the recorder is busy with anything but
// starting a recording, or while a stop is being carried out, the quit is refused: cutting a
// finalisation short would leave the meeting to the next launch's recovery. Otherwise unsaved
// meeting details, a recording being started, a recording or a capture left over from a
// failed stop, a running level preview and library changes not yet in the file each hold the
// quit until they are dealt with.
class QuitDecision {
public:
    // How a quit that is held is finished, once the question about unsaved details allowed it.
    enum class Finishing {
        // Nothing to finish: quit.
        none,
        // A recording is being started: cancel the start and wait for it, then as `stop`.
        cancelStart,
        // Switch the level preview off, then stop (which seals and keeps the audio).
        stop,
    };

    static QuitReply reply(const QuitState& state);
    // Read again after the question, since the user's answer may have taken a while.
    static Finishing finishing(const QuitState& state);
};

}  // namespace varnelo
