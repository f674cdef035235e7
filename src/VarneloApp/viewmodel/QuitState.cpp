/*
 * Gathers, in one value, the recorder state that decides whether quitting may go ahead. A null
 * model yields a default-constructed state whose `hasModel` is false; otherwise each field is read
 * from the model at the moment of the call.
 */
#include "VarneloApp/viewmodel/QuitState.hpp"

#include "VarneloApp/viewmodel/RecorderViewModel.hpp"

#include <algorithm>

namespace varnelo {

QuitState QuitState::of(const RecorderViewModel* model) {
    if (model == nullptr) return {};
    const auto& meetings = model->libraryState().meetings;
    return QuitState{
        .hasModel = true,
        .isBusy = model->isBusy(),
        .isStarting = model->isStarting(),
        .isStopping = model->isStopping(),
        .isRecording = model->isRecording(),
        .hasCapture = model->hasCapture(),
        .previewActive = model->preview().isEnabled() || model->preview().isTransitioning(),
        .unsavedDetails = std::any_of(meetings.begin(), meetings.end(),
                                      [model](const MeetingEntry& entry) { return model->hasDetailChanges(entry); }),
        .writingLibrary = model->isWritingLibrary(),
    };
}

}  // namespace varnelo
