/*
 * Decides the quit reply and the finishing step from a QuitState snapshot alone, with no side
 * effects.
 */
#include "VarneloApp/viewmodel/shell/QuitDecision.hpp"

namespace varnelo {

QuitReply QuitDecision::reply(const QuitState& state) {
    if (!state.hasModel) return QuitReply::now;
    // Busy while starting is not refused, because a start can be cancelled.
    if ((state.isBusy && !state.isStarting) || state.isStopping) return QuitReply::cancel;
    // Consulting finishing here means a start, a recording, a held capture or a preview each hold
    // the quit.
    if (state.unsavedDetails || state.writingLibrary || finishing(state) != Finishing::none) return QuitReply::later;
    return QuitReply::now;
}

QuitDecision::Finishing QuitDecision::finishing(const QuitState& state) {
    if (state.isStarting) return Finishing::cancelStart;
    if (state.isRecording || state.hasCapture || state.previewActive) return Finishing::stop;
    return Finishing::none;
}

}  // namespace varnelo
