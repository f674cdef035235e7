/*
 * Runs model installation on one background thread at a time and mirrors it into ModelSetupState
 * on the main executor. start() spawns the thread with its own ModelInstallation built from copies
 * of the settings and the models. The thread posts each progress event and then its outcome to the
 * main executor, where apply() and finished() update the state and notify observers. Posted tasks
 * reach the controller only through a weak pointer, so the destructor can drop them by resetting
 * self_ before it cancels and joins the thread.
 */
#include "VarneloApp/processing/ModelSetupController.hpp"

#include "VarneloApp/processing/ModelInstallError.hpp"
#include "VarneloApp/support/CancellationError.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <memory>

namespace varnelo {
namespace {

// Hashing and downloading must not slow down the recording or the windows.
constexpr int backgroundNiceness = 10;

// Rethrowing is the only way to inspect the stored exception's type. Any error that is not
// CancellationError counts as a real failure.
bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

ModelSetupController::ModelSetupController(Executor& main, std::filesystem::path directory,
                                           std::optional<std::filesystem::path> manifest, ModelHubSettings hub)
    : main_(main), directory_(std::move(directory)), hub_(std::move(hub)) {
    loadCatalog(manifest);
}

ModelSetupController::~ModelSetupController() {
    // Resetting the shared pointer first means every task still queued on the main executor finds
    // no controller.
    self_.reset();
    if (job_) {
        job_->cancellation.cancel();
        job_->thread.join();
    }
}

void ModelSetupController::loadCatalog(const std::optional<std::filesystem::path>& manifest) {
    try {
        if (!manifest) throw ModelInstallError("Der Modellkatalog fehlt. Bitte die App erneut laden.");
        state_.models = InstallableModel::load(*manifest, hub_.host);
    } catch (...) {
        state_.error = describeError(std::current_exception());
        return;
    }
    // Launch looks only at lengths; a full check costs a read of 3.3 GB and waits for a run.
    for (const InstallableModel& model : state_.models) {
        // A file of exactly the catalog length counts as completed at launch. A file of any other
        // length, or no file, does not.
        if (ModelInstallation::size(directory_ / model.filename) == model.size) state_.completed.insert(model.id);
    }
}

void ModelSetupController::start() {
    // Does nothing while a run is in flight or when the catalog failed to load.
    if (state_.isRunning || state_.models.empty()) return;
    state_.isRunning = true;
    state_.paused = false;
    state_.error.reset();
    // The completed ids from launch are cleared, so only models that this run verifies show as
    // done.
    state_.completed.clear();
    state_.current.reset();
    job_ = std::make_unique<Run>();
    const std::weak_ptr<ModelSetupController*> self = self_;
    Executor& main = main_;
    // The thread owns its own ModelInstallation, built from copies, so it never reads the
    // controller's members.
    job_->thread = std::thread([installation = ModelInstallation(directory_, state_.models, hub_),
                                cancellation = job_->cancellation.token(), self, &main] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), backgroundNiceness);
        const auto progress = [&](const ModelInstallProgress& event) {
            main.post([self, event] {
                if (const auto controller = self.lock()) (*controller)->apply(event);
            });
        };
        std::exception_ptr error;
        try {
            installation.install(progress, cancellation);
        } catch (...) {
            error = std::current_exception();
        }
        // The outcome is posted as the thread's last act, so finished() can join the thread
        // without a long wait.
        main.post([self, error] {
            if (const auto controller = self.lock()) (*controller)->finished(error);
        });
    });
    changed();
}

void ModelSetupController::pause() {
    // Only requests the stop; the state changes when finished() receives the CancellationError.
    if (job_ && state_.isRunning) job_->cancellation.cancel();
}

void ModelSetupController::setPresented(bool presented) {
    if (state_.isPresented == presented) return;
    state_.isPresented = presented;
    changed();
}

void ModelSetupController::apply(const ModelInstallProgress& event) {
    // Events that arrive while no run is marked as running are dropped.
    if (!state_.isRunning) return;
    state_.current = event;
    if (event.verified) state_.completed.insert(event.id);
    changed();
}

void ModelSetupController::finished(const std::exception_ptr& error) {
    state_.isRunning = false;
    state_.current.reset();
    // The thread posted this task as its last step, so the join returns once the thread has
    // exited.
    if (job_) job_->thread.join();
    job_.reset();
    const bool succeeded = !error;
    // A cancelled run is shown as paused rather than as an error; any other failure stores its
    // description.
    if (error && isCancellation(error)) {
        state_.paused = true;
    } else if (error) {
        state_.error = describeError(error);
    } else {
        // Success means install() verified every model, so all ids are marked complete.
        for (const InstallableModel& model : state_.models) state_.completed.insert(model.id);
    }
    changed();
    // The ready hook runs only after observers have seen the final state.
    if (succeeded && onReady_) onReady_();
}

}  // namespace varnelo
