/*
 * Routes every quit request through QuitDecision and, when the reply is `later`, finishes the quit
 * on the main thread before calling the stored answer. The finishing is a chain of callbacks:
 * finish asks about unsaved notes, stopAndAnswer switches the preview off and stops the recording,
 * answer waits for the library write, and deliver calls the stored answer. The flag finishing_ and
 * answer_ are shared by the whole chain. insist adds one watcher on the recorder that makes a
 * refused request again once the recorder is no longer busy.
 */
#include "VarneloApp/viewmodel/shell/QuitCoordinator.hpp"

#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include <utility>

namespace varnelo {

QuitCoordinator::QuitCoordinator(Executor& main, QuitQuestions& questions) : main_(main), questions_(questions) {}

QuitReply QuitCoordinator::request(Answer answer) {
    // A request during finishing stores nothing, so its answer is dropped.
    if (finishing_) return QuitReply::later;
    const std::shared_ptr<RecorderViewModel> model = model_.lock();
    const QuitReply reply = QuitDecision::reply(QuitState::of(model.get()));
    // `later` always comes with a model, because QuitDecision replies `now` when there is none.
    if (reply != QuitReply::later) return reply;
    finishing_ = true;
    answer_ = std::move(answer);
    // Capturing the shared pointer keeps the view model alive until the chain ends, even if the
    // application drops its own reference.
    main_.post([this, model] { finish(model); });
    return reply;
}

QuitReply QuitCoordinator::insist(Answer answer) {
    const QuitReply reply = request(answer);
    const std::shared_ptr<RecorderViewModel> model = model_.lock();
    // Only a refusal with a live model and no watcher already waiting starts waiting; `now` and
    // `later` are returned as request left them.
    if (reply != QuitReply::cancel || !model || insisting_) return reply;
    insisting_ = std::move(answer);
    busyEnds_ = model->observe(RecorderChange::recording, [this] { retryInsisting(); });
    return reply;
}

void QuitCoordinator::retryInsisting() {
    // Still refused: keep the watcher and wait for the next recording change.
    if (QuitDecision::reply(QuitState::of(model_.lock().get())) == QuitReply::cancel) return;
    busyEnds_.reset();
    // Clearing insisting_ lets a later refusal wait again. A `now` reply is answered here with
    // true, and a `later` reply is answered through deliver.
    const Answer insisting = std::exchange(insisting_, {});
    if (request(insisting) == QuitReply::now) insisting(true);
}

void QuitCoordinator::finish(const std::shared_ptr<RecorderViewModel>& model) {
    // Declining the unsaved-notes question ends the quit with false and skips every stop step.
    model->confirmUnsavedNotes([this, model](bool proceed) {
        if (!proceed) return answer(false);
        // The state is read again because the question may have stayed open while the recording
        // changed.
        switch (QuitDecision::finishing(QuitState::of(model.get()))) {
            case QuitDecision::Finishing::none: return answer(true);
            case QuitDecision::Finishing::cancelStart:
                model->recording().cancelStart();
                // The stop waits until the cancelled start has fully ended.
                return model->recording().whenStartEnded([this, model] { stopAndAnswer(model); });
            case QuitDecision::Finishing::stop: return stopAndAnswer(model);
        }
    });
}

void QuitCoordinator::stopAndAnswer(const std::shared_ptr<RecorderViewModel>& model) {
    // The recording is stopped only after the preview change has finished, whatever exception it
    // reports.
    model->preview().configure(false, -1, "")->whenFinished([this, model](std::exception_ptr) {
        model->recording().stop([this, model](bool stopped) {
            if (stopped) return answer(true);
            // A failed stop leaves the choice to the user, and their answer becomes the quit's
            // answer.
            questions_.confirmQuitAfterAudioFailure([this, model](bool quit) { answer(quit); });
        });
    });
}

// A quit goes ahead only once every accepted library change is in the file.
void QuitCoordinator::answer(bool quit) {
    // A refusal, or a view model that is gone, is delivered at once. A quit waits for the library
    // write.
    if (const auto model = model_.lock(); quit && model) {
        return model->whenLibraryWritten([this] { deliver(true); });
    }
    deliver(quit);
}

void QuitCoordinator::deliver(bool quit) {
    // The flag is cleared before the call so that the answer can start a fresh request.
    finishing_ = false;
    // Exchanging empties answer_, so a stored answer runs at most once.
    const Answer answer = std::exchange(answer_, {});
    if (answer) answer(quit);
}

void QuitCoordinator::terminating() {
    // Does nothing once the view model is gone.
    if (const auto model = model_.lock()) model->inference().shutdown();
}

}  // namespace varnelo
