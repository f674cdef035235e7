#pragma once

#include "MeetingCore/Uuid.hpp"
#include "support/SpeechWorkerFolder.hpp"
#include "VarneloApp/processing/InferenceController.hpp"
#include "support/ManualExecutor.hpp"
#include "support/ScopedEnvironmentVariable.hpp"
#include "support/TempDirectory.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnelo::test {

// A processing controller on a manual executor over a data folder with its job database, a
// models folder of stand-in models named by a catalog of its own (set for this process, so the
// controller and the workers it starts both use it), and a folder for the worker programs.
// It notes every status text it publishes and answers the title hook from `titleCandidates`.
class ControllerSetup {
public:
    explicit ControllerSetup(const StandinModels& models = scriptedModels());
    ~ControllerSetup();
    ControllerSetup(const ControllerSetup&) = delete;
    ControllerSetup& operator=(const ControllerSetup&) = delete;

    // The controller, built on first use (and again after `rebuild`).
    InferenceController& controller();
    // Forgets the controller; the next `controller()` builds a new one on the same folders.
    void rebuild();
    // Builds the controller without a job database.
    InferenceController& controllerWithoutStorage();

    // Runs main-thread tasks as they come until `done` holds (also a condition on files);
    // false after `timeout`.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(60));
    bool runUntilIdle() { return runUntil([this] { return !controller().isRunning(); }); }

    // A meeting folder (session created) without audio.
    Uuid createMeeting();
    // One pending transcription job of a new meeting (its payload is never looked at by fake workers).
    Uuid queueJob();
    // An unfinished speaker assignment in a new meeting's folder.
    Uuid unfinishedDiarization();
    // Lets the next controller start the worker programs of the build (Vocatrix, Brevalor).
    void useBuiltWorkers();

    SpeechWorkerFolder folder;
    ScopedEnvironmentVariable catalog{"VARNELO_MODEL_CATALOG", folder.catalog.string()};
    TempDirectory workers;
    // Where the controller looks for worker programs: fake ones in `workers` unless told otherwise.
    std::filesystem::path workerFolder = workers.path();
    ManualExecutor main;
    // What the title hook answers, front first; empty: no candidate.
    std::vector<Uuid> titleCandidates;
    int titleQuestions = 0;
    std::vector<Uuid> generatedTitles;
    // Every status text published, without repeats in a row.
    std::vector<std::string> statuses;

private:
    InferenceController& build(SQLiteJobStore* database);

    std::unique_ptr<InferenceController> controller_;
    ChangeObservers::Subscription subscription_;
};

}  // namespace varnelo::test
