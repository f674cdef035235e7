/*
 * Builds a QuitState snapshot by reading the recorder's recording, preview, drafts and
 * library-writing state.
 */
#include "VarneloApp/viewmodel/shell/QuitState.hpp"

#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include <algorithm>

namespace varnelo {

QuitState QuitState::of(const RecorderViewModel* model) {
    // A default QuitState has hasModel false, which QuitDecision answers with `now`.
    if (model == nullptr) return {};
    const auto& meetings = model->libraryState().meetings;
    // Every meeting in the library is checked for draft changes, not only the selected one. A
    // preview that is still transitioning counts as active.
    return QuitState{
        .hasModel = true,
        .isBusy = model->recording().isBusy(),
        .isStarting = model->recording().isStarting(),
        .isStopping = model->recording().isStopping(),
        .isRecording = model->recording().isRecording(),
        .hasCapture = model->recording().hasCapture(),
        .previewActive = model->preview().isEnabled() || model->preview().isTransitioning(),
        .unsavedDetails =
            std::any_of(meetings.begin(), meetings.end(),
                        [model](const MeetingEntry& entry) { return model->drafts().hasDetailChanges(entry); }),
        .writingLibrary = model->isWritingLibrary(),
    };
}

}  // namespace varnelo
