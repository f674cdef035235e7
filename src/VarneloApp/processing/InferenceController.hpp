#pragma once

#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/SpeechConfiguration.hpp"
#include "MeetingCore/SummaryInstructions.hpp"
#include "MeetingCore/Uuid.hpp"
#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/processing/ModelLocations.hpp"
#include "VarneloApp/processing/WorkerProcess.hpp"
#include "VarneloApp/processing/WorkerStatusReader.hpp"
#include "VarneloApp/support/Executor.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace varnelo {

// The app's one object that decides when a local model runs. It holds at most one worker
// process: the speech worker Vocatrix while transcription jobs wait or a speaker assignment is
// unfinished, else the summary worker Brevalor for the next meeting that awaits its automatic
// title, and Brevalor for a summary only when the user asks for one. It turns the worker's
// status lines into a German status text and error text, and raises a change counter whenever
// results on disk may have changed, so the meeting views reload.
//
// Everything runs on the main executor's thread; the worker's output reader, the wait for its
// end and the timers reach the controller only through tasks posted there, which find the
// controller gone once it is destroyed. No model runs while a recording is active: a worker
// running when one starts is terminated, the job it held returns to the queue when its lease
// runs out, and an interrupted title is tried again.
class InferenceController {
public:
    static constexpr std::string_view speechWorkerName = "Vocatrix";
    static constexpr std::string_view summaryWorkerName = "Brevalor";
    static constexpr Executor::Clock::duration monitorInterval = std::chrono::seconds(2);
    static constexpr Executor::Clock::duration recheckDelay = std::chrono::seconds(5);

    // `root`: the data folder. `database`: the shared job database, owned by the caller and
    // outliving the controller; null when local storage could not be opened (then no work is
    // ever started). `models`: the models folder. `workers`: the folder that holds both worker
    // programs, the app's own folder (without one, every start fails as a missing program).
    // Reads the library's speech and summary defaults; a file that cannot be read or is invalid
    // leaves the built-in defaults and a message in `error()`. Starts nothing.
    InferenceController(Executor& main, std::filesystem::path root, SQLiteJobStore* database,
                        std::filesystem::path models = ModelLocations::modelsDirectory(),
                        std::filesystem::path workers = ModelLocations::programFolder().value_or(""));
    // A worker still running is killed; its job returns to the queue when the lease runs out.
    ~InferenceController();
    InferenceController(const InferenceController&) = delete;
    InferenceController& operator=(const InferenceController&) = delete;

    // Published state ------------------------------------------------------------------------

    const std::string& status() const { return status_; }
    const std::optional<std::string>& error() const { return error_; }
    // Raised by one whenever results on disk may have changed; never lowered.
    std::int64_t revision() const { return revision_; }
    bool isRunning() const { return process_ != nullptr; }
    const std::optional<Uuid>& summarySession() const { return summarySession_; }
    const std::optional<Uuid>& titleSession() const { return titleSession_; }
    const SummaryInstructions& summaryInstructions() const { return summaryInstructions_; }
    const SpeechConfiguration& speechConfiguration() const { return speechConfiguration_; }
    // Meetings whose title run was started since launch; the title hook skips them.
    const std::set<Uuid>& attemptedTitles() const { return attemptedTitles_; }

    // `observer` runs on the main thread after every change of the published state.
    [[nodiscard]] ChangeObservers::Subscription observe(ChangeObservers::Observer observer) {
        return observers_.subscribe(std::move(observer));
    }

    // Hooks of the recorder view model ------------------------------------------------------

    // The next meeting that needs an automatic title, or none.
    void setNextTitleCandidate(std::function<std::optional<Uuid>()> hook) { nextTitleCandidate_ = std::move(hook); }
    // A title run for the meeting succeeded: its "automatic-title.json" is written.
    void setDidGenerateTitle(std::function<void(const Uuid&)> hook) { didGenerateTitle_ = std::move(hook); }

    // Work ----------------------------------------------------------------------------------

    // Looks for work and starts at most one worker: speech work first, then a title. Cheap when
    // there is nothing to do; safe to call at any time.
    void kick();
    // A recording started (true) or ended (false). A start terminates a running worker; both
    // look for work again, which only shows that audio is being saved while recording.
    void captureChanged(bool active);
    // Holds processing off while set (the view model's audio retention sweep); the view model
    // calls `kick()` after clearing it.
    void setMaintenanceActive(bool active) { maintenanceActive_ = active; }
    bool maintenanceActive() const { return maintenanceActive_; }
    // Results on disk changed outside the workers (reprocessing, audio removed): the revision
    // goes up, so the meeting views reload.
    void resultsChanged() {
        raiseRevision();
        changed();
    }
    // A new run is about to start: the failure of the last one is no longer news.
    void clearError() {
        if (!error_) return;
        error_.reset();
        changed();
    }
    // The app quits: timers stop, a running worker is terminated, nothing starts any more.
    void shutdown();

    // Settings and requests -----------------------------------------------------------------

    // Validates the configuration, writes it as "speech-defaults.json" and publishes it; the
    // errors of validation and writing are thrown, leaving the published value as it was.
    void saveSpeechConfiguration(const SpeechConfiguration& configuration);
    // Validates the base prompt (with an empty meeting hint), writes "summary-defaults.json"
    // and publishes it; throws MeetingError storage "Lokaler Speicher ist nicht verfügbar."
    // without a job database, and the errors of validation and writing.
    void saveSummaryBasePrompt(const std::string& basePrompt);
    // Writes the meeting's "summary-request.json" (the published base prompt and this hint) and
    // starts the summary worker for it. Does nothing without a job database, while processing
    // is held off, while a worker runs or while recording; problems go to `error()`.
    void summarize(const Uuid& meeting, const std::string& meetingPrompt);
    // Sends the meeting's failed transcription jobs back to the queue and looks for work.
    void retry(const Uuid& meeting);

private:
    void launch(std::string_view name, const std::optional<Uuid>& session, bool titleOnly);
    std::unique_ptr<WorkerProcess> startWorker(const std::filesystem::path& executable,
                                               const std::optional<Uuid>& session, bool titleOnly);
    void receive(const WorkerStatusReader::Line& line);
    void ended(int exitStatus, bool titleOnly);
    void scheduleTick(std::uint64_t run);
    void scheduleRecheck();
    void raiseRevision() { ++revision_; }
    void changed() { observers_.notify(); }

    Executor& main_;
    std::string status_ = "Lokale Verarbeitung bereit";
    std::optional<std::string> error_;
    std::int64_t revision_ = 0;
    std::optional<Uuid> summarySession_;
    std::optional<Uuid> titleSession_;
    SummaryInstructions summaryInstructions_{std::string(SummaryInstructions::defaultBasePrompt), ""};
    std::function<std::optional<Uuid>()> nextTitleCandidate_;
    std::function<void(const Uuid&)> didGenerateTitle_;
    std::set<Uuid> attemptedTitles_;
    SpeechConfiguration speechConfiguration_ = SpeechConfiguration::initialDefaults();
    std::filesystem::path root_;
    std::filesystem::path models_;
    std::filesystem::path workers_;
    std::unique_ptr<WorkerProcess> process_;
    // The run whose monitor ticks; 0 while no monitor runs.
    std::uint64_t monitoredRun_ = 0;
    std::uint64_t runs_ = 0;
    bool captureActive_ = false;
    bool maintenanceActive_ = false;
    bool stopping_ = false;
    bool interruptedForCapture_ = false;
    // The pending re-check while a job is still leased; 0 when none is pending.
    std::uint64_t pendingRecheck_ = 0;
    std::uint64_t rechecks_ = 0;
    SQLiteJobStore* database_;
    ChangeObservers observers_;
    // Tasks posted by timers and worker threads find the controller through this.
    std::shared_ptr<InferenceController*> self_ = std::make_shared<InferenceController*>(this);
};

}  // namespace varnelo
