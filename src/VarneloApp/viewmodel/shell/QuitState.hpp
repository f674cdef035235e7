#pragma once

namespace varnelo {

class RecorderViewModel;

// What the quit handling reads of the recorder when a quit is asked for.
struct QuitState {
    // The main window has handed the view model over.
    bool hasModel = false;
    bool isBusy = false;
    bool isStarting = false;
    // A stop is being carried out.
    bool isStopping = false;
    bool isRecording = false;
    // A capture service is held (a recording runs, or a failed stop kept it).
    bool hasCapture = false;
    // The level preview is wanted or changing.
    bool previewActive = false;
    // A meeting has notes or details that differ from what is stored.
    bool unsavedDetails = false;
    // An accepted library change is not yet known to be in "library.json".
    bool writingLibrary = false;

    // The state of `model`; no model gives the state without one.
    static QuitState of(const RecorderViewModel* model);

    bool operator==(const QuitState&) const = default;
};

}  // namespace varnelo
