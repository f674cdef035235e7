/*
 * Wires model-setup readiness to a refresh of results and processing, opens the setup sheet while
 * models are missing, then chains recovery into the capture-source refresh before calling `done`.
 */
#include "VarneloApp/viewmodel/shell/AppStartup.hpp"

#include "VarneloApp/processing/ModelSetupController.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include <utility>

namespace varnelo {

void AppStartup::run(const std::shared_ptr<RecorderViewModel>& model, ModelSetupController& setup,
                     std::function<void()> done) {
    // The closures capture only weak pointers, so the long-lived setup callback does not keep the
    // view model alive.
    const std::weak_ptr<RecorderViewModel> weak = model;
    // New models may make queued work possible, and the meeting views reload their results.
    setup.setOnReady([weak] {
        if (const auto ready = weak.lock()) {
            ready->inference().resultsChanged();
            ready->inference().kick();
        }
    });
    // The sheet is opened only, never closed here.
    if (!setup.state().ready()) setup.setPresented(true);
    model->recovery().recover([weak, done = std::move(done)]() mutable {
        const auto recovered = weak.lock();
        if (!recovered) return;
        // The sources are listed only after recovery has answered and only while the model still
        // exists; otherwise `done` never runs.
        recovered->sources().refreshSources([done = std::move(done)] {
            if (done) done();
        });
    });
}

}  // namespace varnelo
