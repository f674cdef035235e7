#pragma once

#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/processing/ModelHubSettings.hpp"
#include "VarneloApp/processing/ModelInstallation.hpp"
#include "VarneloApp/processing/ModelSetupState.hpp"
#include "VarneloApp/support/CancellationSource.hpp"
#include "VarneloApp/support/Executor.hpp"

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace varnelo {

// The app's one observable object for the local models. It loads the catalog once, decides at
// launch whether the three model files are in place (by their lengths only), runs the
// installation on a background thread when the user asks for it, lets the user pause that run
// and start it again, publishes the run's progress, and reports each successful run through
// the ready hook. The set-up sheet and the banner only read `state()` and call `start()`,
// `pause()` and `setPresented()`.
//
// Every call happens on the main executor's thread; the installation reaches the controller
// only through tasks posted there. Readiness drives only the sheet and the banner: whoever
// runs a model checks its file itself.
class ModelSetupController {
public:
    // `directory`: the models folder (the app passes ModelLocations::modelsDirectory()).
    // `manifest`: the catalog file (the app passes ModelLocations::bundledManifest()); no value
    // means the app ships none, which fails with "Der Modellkatalog fehlt. Bitte die App erneut
    // laden.". Never fails: a catalog that cannot be loaded leaves the model list empty and its
    // error's description in `state().error`.
    ModelSetupController(Executor& main, std::filesystem::path directory, std::optional<std::filesystem::path> manifest,
                         ModelHubSettings hub = ModelHubSettings::fromEnvironment());
    // A run still in flight is cancelled and waited for (its partial file stays, synced, for
    // the next start); its remaining events are dropped.
    ~ModelSetupController();

    ModelSetupController(const ModelSetupController&) = delete;
    ModelSetupController& operator=(const ModelSetupController&) = delete;

    const ModelSetupState& state() const { return state_; }
    const std::filesystem::path& directory() const { return directory_; }

    // Starts one installation run (every final file is hashed; valid ones are kept, missing or
    // damaged ones downloaded, resuming partial files) unless one runs or no model is loaded.
    // Until the run succeeds, `ready()` is false, also when every file was in place.
    void start();
    // Asks the running installation to stop; it ends at its next cancellation point as paused,
    // keeping the bytes already loaded. Does nothing when no run is in flight.
    void pause();
    void setPresented(bool presented);

    // Called on the main thread after each successful run (never at launch). The application
    // sets it to let the processing controller look for work.
    void setOnReady(std::function<void()> onReady) { onReady_ = std::move(onReady); }

    // `observer` runs on the main thread after every change of `state()`.
    [[nodiscard]] ChangeObservers::Subscription observe(ChangeObservers::Observer observer) {
        return observers_.subscribe(std::move(observer));
    }

private:
    struct Run {
        CancellationSource cancellation;
        std::thread thread;
    };

    void loadCatalog(const std::optional<std::filesystem::path>& manifest);
    void apply(const ModelInstallProgress& event);
    void finished(const std::exception_ptr& error);
    void changed() { observers_.notify(); }

    Executor& main_;
    std::filesystem::path directory_;
    ModelHubSettings hub_;
    ModelSetupState state_;
    std::unique_ptr<Run> job_;
    std::function<void()> onReady_;
    ChangeObservers observers_;
    // Tasks posted by a run find the controller through this; once it is gone they are dropped.
    std::shared_ptr<ModelSetupController*> self_ = std::make_shared<ModelSetupController*>(this);
};

}  // namespace varnelo
