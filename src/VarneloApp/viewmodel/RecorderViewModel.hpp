#pragma once

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/AudioRemoval.hpp"
#include "MeetingCore/AudioRetentionPolicy.hpp"
#include "MeetingCore/Date.hpp"
#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/FileSystem.hpp"
#include "MeetingCore/LibrarySnapshot.hpp"
#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/MeetingExport.hpp"
#include "MeetingCore/MeetingFieldDefinition.hpp"
#include "MeetingCore/MeetingLibrary.hpp"
#include "MeetingCore/MeetingMetadata.hpp"
#include "MeetingCore/MeetingSession.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/UserPreferences.hpp"
#include "MeetingCore/Uuid.hpp"
#include "MeetingCore/WorkerLock.hpp"
#include "VarneloApp/capture/AudioPreviewController.hpp"
#include "VarneloApp/capture/CaptureApplication.hpp"
#include "VarneloApp/capture/CaptureEvent.hpp"
#include "VarneloApp/capture/MicrophoneChoice.hpp"
#include "VarneloApp/capture/MicrophoneEnumerator.hpp"
#include "VarneloApp/capture/RecordingCapture.hpp"
#include "VarneloApp/processing/InferenceController.hpp"
#include "VarneloApp/support/CancellationSource.hpp"
#include "VarneloApp/support/Executor.hpp"
#include "VarneloApp/support/SerialQueue.hpp"
#include "VarneloApp/support/TaskHandle.hpp"
#include "VarneloApp/viewmodel/ChangeGroups.hpp"
#include "VarneloApp/viewmodel/DesktopShell.hpp"
#include "VarneloApp/viewmodel/DesktopTrash.hpp"
#include "VarneloApp/viewmodel/LibraryWriter.hpp"
#include "VarneloApp/viewmodel/RecorderChange.hpp"
#include "VarneloApp/viewmodel/RecorderDialogs.hpp"
#include "VarneloApp/viewmodel/SessionEventKind.hpp"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varnelo {

// The app's one state object behind every window: the data folder and its stores, the
// library as the windows show it, the recording life cycle (start with consent, pause, mute,
// stop and finalise, recovery at launch), reprocessing, audio removal and retention, automatic
// titles, meeting-detail drafts with autosave and the meeting actions.
//
// Plain C++ over ports, so the whole life cycle runs headless in tests. Everything happens on
// the main executor's thread; long file and database work runs on the background queue and
// job planning on the scheduler queue "local.varnelo.scheduler", and both report back through
// tasks posted to the main executor that hold the view model weakly. Operations that the
// windows call and that take time end through a completion on the main thread; none throws
// (except where noted), failures land in `status`, `warning` and `errorMessage`.
//
// Made once per run with `make` and kept as a shared object; the application lock of the data
// folder is held for its lifetime.
class RecorderViewModel : public std::enable_shared_from_this<RecorderViewModel> {
public:
    using Done = std::function<void()>;
    using StopDone = std::function<void(bool finalised)>;
    using MakeCapture = std::function<std::shared_ptr<RecordingCapture>(
        const DurableChunkStore& store, SQLiteJobStore& database, const MeetingSession& session,
        PreviewCapture::EventHandler onEvent)>;
    using ApplicationsHandler = std::function<void(std::vector<CaptureApplication> list, std::exception_ptr error)>;
    using ListApplications = std::function<void(ApplicationsHandler done)>;

    // Everything outside the view model. References must outlive it.
    struct Ports {
        Executor& main;
        // The capture of one recording (the app makes CaptureService::recording).
        MakeCapture makeCapture;
        // The meeting-source picker's list (the app asks CaptureService::applications).
        ListApplications listApplications;
        MicrophoneEnumerator& microphones;
        // The level preview's captures, used when no preview controller is handed in.
        AudioPreviewController::MakeCapture previewCaptures;
        UserPreferences& preferences;
        DesktopTrash& trash;
        DesktopShell& shell;
        RecorderDialogs& dialogs;
        // The models folder and the folder of the worker programs, for the processing
        // controller and the reprocessing's model check.
        std::filesystem::path models;
        std::filesystem::path workers;
        // The file system "library.json" and the event logs are written through (tests hand in a
        // slow or failing one).
        FileSystem& libraryFiles = FileSystem::real();
    };

    static constexpr double previewDeadlineSeconds = 12.0;
    static constexpr double captureStartDeadlineSeconds = 15.0;
    static constexpr Executor::Clock::duration retentionInterval = std::chrono::seconds(60);
    static constexpr const char* initialStatus = "Quellen laden, Anwendung wählen und Aufnahme freigeben.";
    static constexpr const char* libraryUnavailable = "Bibliothek nicht verfügbar.";
    // What the user can do about a start-up failure, shown with it.
    static constexpr const char* startupFailureAdvice =
        "Bereits gesicherte Meetings und Dateien bleiben unverändert. In den Einstellungen lässt sich ein anderer "
        "Datenordner wählen; er gilt ab dem nächsten Start.";

    // Opens the data folder (`storageRoot`, else the saved choice, else the default) with its
    // lock, chunk store, job database and library; never fails: problems end up in
    // `errorMessage` and `warning` and in absent stores.
    static std::shared_ptr<RecorderViewModel> make(Ports ports, std::optional<std::filesystem::path> storageRoot,
                                                   std::shared_ptr<AudioPreviewController> preview,
                                                   Executor::Clock::duration detailAutosaveDelay);
    ~RecorderViewModel();
    RecorderViewModel(const RecorderViewModel&) = delete;
    RecorderViewModel& operator=(const RecorderViewModel&) = delete;

    // Change notification ----------------------------------------------------------------------

    // `observer` runs on the main thread after every change of the group's state.
    [[nodiscard]] ChangeObservers::Subscription observe(RecorderChange group, ChangeObservers::Observer observer);

    // Published state: sources and selection ----------------------------------------------------

    const std::vector<CaptureApplication>& applications() const { return applications_; }
    bool sourcesLoaded() const { return sourcesLoaded_; }
    const std::vector<MicrophoneChoice>& microphones() const { return microphones_; }
    std::int32_t selectedApplication() const { return selectedApplication_; }
    const std::string& selectedMicrophone() const { return selectedMicrophone_; }
    void setSelectedApplication(std::int32_t id);
    void setSelectedMicrophone(const std::string& id);

    // Published state: inputs of the next meeting ---------------------------------------------

    const std::string& meetingTitle() const { return meetingTitle_; }
    bool consentConfirmed() const { return consentConfirmed_; }
    const MeetingMetadata& newMeetingMetadata() const { return newMeetingMetadata_; }
    const std::optional<Uuid>& selectedProjectID() const { return selectedProjectID_; }
    void setMeetingTitle(const std::string& title);
    void setConsentConfirmed(bool confirmed);
    void setNewMeetingMetadata(const MeetingMetadata& metadata);
    void setSelectedProjectID(const std::optional<Uuid>& project);

    // Published state: recording ----------------------------------------------------------------

    bool isRecording() const { return isRecording_; }
    bool isPaused() const { return isPaused_; }
    bool isMuted() const { return isMuted_; }
    bool isBusy() const { return isBusy_; }
    bool isStarting() const { return isStarting_; }
    // A stop is being carried out; the quit handling counts it as busy.
    bool isStopping() const { return stopping_; }
    bool previewSuppressed() const { return previewSuppressed_; }
    // The new-meeting screen lets the preview run again.
    void setPreviewSuppressed(bool suppressed);
    bool audioRestartRequired() const { return audioRestartRequired_; }
    const std::optional<Uuid>& activeSessionID() const { return activeSessionID_; }
    // A capture service is held: a recording runs, or a failed stop kept it for a retry.
    bool hasCapture() const { return capture_ != nullptr; }
    double microphoneLevel() const { return microphoneLevel_; }
    double meetingLevel() const { return meetingLevel_; }
    double microphoneSavedUntil() const { return microphoneSavedUntil_; }
    double meetingSavedUntil() const { return meetingSavedUntil_; }
    std::int64_t savedChunks() const { return savedChunks_; }
    std::int64_t recoveredChunks() const { return recoveredChunks_; }

    // Published state: messages ------------------------------------------------------------------

    const std::string& status() const { return status_; }
    // The windows write the status line too (the new-meeting screen's hints).
    void setStatus(const std::string& status);
    const std::optional<std::string>& warning() const { return warning_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    // The windows dismiss a message the user has read.
    void clearWarning();
    void clearErrorMessage();
    // Why the data folder, its stores or the library could not be opened at start-up; it holds
    // for the whole run (nothing retries), so unlike `errorMessage` no later listing of sources
    // or action message replaces it: the windows keep it in sight until the next start.
    const std::optional<std::string>& startupFailure() const { return startupFailure_; }

    // Published state: library and storage -------------------------------------------------------

    const LibrarySnapshot& libraryState() const { return libraryState_; }
    // True from the start until "library.json" has been read (or failed to read) in the background.
    bool isLibraryLoading() const { return libraryLoading_; }
    const AudioRetentionPolicy& audioRetention() const { return audioRetention_; }
    const std::filesystem::path& root() const { return root_; }
    // Absent when local storage could not be opened; absent for the whole run then.
    DurableChunkStore* store() const { return store_.get(); }
    SQLiteJobStore* database() const { return database_.get(); }
    MeetingLibrary* library() const { return library_.get(); }
    // Some accepted library change is not yet in "library.json" (its write runs, waits or
    // failed last).
    bool isWritingLibrary() const { return libraryWriter_ && libraryWriter_->isWriting(); }
    // `done` runs on the main thread once the library's writer holds nothing any more.
    void whenLibraryWritten(std::function<void()> done);
    InferenceController& inference() const { return *inference_; }
    AudioPreviewController& preview() const { return *preview_; }

    // Derived values -----------------------------------------------------------------------------

    bool canStart() const;
    bool canPreview() const;
    // "Zwei Tonspuren · lokal gespeichert", "Eine Tonspur · lokal gespeichert" or "Mindestens
    // einen Toneingang auswählen".
    std::string trackDescription() const;

    // Capture sources ----------------------------------------------------------------------------

    // Fills the application and microphone lists, keeping the choices that still exist.
    void refreshSources(Done done = {});

    // Recording ----------------------------------------------------------------------------------

    // Starts a recording from the new-meeting inputs when `canStart`; `done` after the start
    // flow has ended, however it ended.
    void start(Done done = {});
    // Cancels a start that is still being prepared: the preview stays off and is cancelled,
    // the start flow ends through its cancellation path. Does not wait for it.
    void cancelStart();
    // `done` once the start flow that runs now has ended (at once when none runs).
    void whenStartEnded(Done done);
    void togglePause(Done done = {});
    void toggleMute(Done done = {});
    // Stops and finalises the recording; `done` with false when a stop already runs or the
    // finalisation failed, true when there was nothing to stop or it was finalised.
    void stop(StopDone done = {});

    // Launch recovery and retention -------------------------------------------------------------

    // Once per process: brings the data folder back into a consistent state.
    void recover(Done done = {});
    // Validates and stores the retention setting, then sweeps once. Throws MeetingError.
    void saveAudioRetention(const AudioRetentionPolicy& policy);
    // The periodic sweeps, every 60 seconds from now on (once per view model).
    void startAudioRetentionChecks();
    // One sweep against `now`, moving due audio with `trash`.
    void applyAudioRetention(Date now, AudioRemoval::TrashOperation trash, Done done = {});

    // Automatic titles (bound to the processing controller's hooks) ------------------------------

    std::optional<Uuid> nextAutomaticTitle();
    void applyAutomaticTitle(const Uuid& id);

    // Audio of a finished meeting ---------------------------------------------------------------

    bool hasAudio(const Uuid& id) const;
    void showFullAudio(const Uuid& id, Done done = {});
    void reprocessAudio(const Uuid& id, Done done = {});
    void trashAudioOnly(const Uuid& id);

    // Library actions ----------------------------------------------------------------------------

    // Applies `change` to the entry in one library update; false (and `errorMessage`) when it
    // could not be stored.
    bool editMeeting(const Uuid& id, const std::function<void(MeetingEntry&)>& change);
    // A drop of "varnelo:" + the meeting's upper-case id onto a project.
    bool moveMeeting(const std::string& payload, const Uuid& projectID);
    // Asks about unsaved meeting details before quitting; `proceed` with true when quitting
    // may go on.
    void confirmUnsavedNotes(std::function<void(bool proceed)> proceed);
    void revealMeeting(const Uuid& id);
    // Appends a project named `name` trimmed of white space and line breaks, with a new random
    // id, in one library update, and presets it for the next new meeting; false (and
    // `errorMessage`) when it could not be stored, false without a change for a blank name.
    bool createProject(const std::string& name);
    void exportMeeting(const Uuid& id, bool plain, MeetingExport::Content content, Done done = {});
    void trashMeeting(const Uuid& id);

    // Meeting details, drafts and autosave ----------------------------------------------------------

    const std::map<Uuid, std::string>& noteDrafts() const { return noteDrafts_; }
    const std::map<Uuid, MeetingMetadata>& metadataDrafts() const { return metadataDrafts_; }
    const std::map<Uuid, std::string>& summaryDrafts() const { return summaryDrafts_; }
    const std::set<Uuid>& automaticallySavedMeetings() const { return automaticallySavedMeetings_; }
    // The wait between a meeting's first unsaved change and its automatic save.
    Executor::Clock::duration detailAutosaveDelay() const { return detailAutosaveDelay_; }
    // Every draft change plans the autosaves again.
    void setNoteDraft(const Uuid& id, const std::string& notes);
    void setMetadataDraft(const Uuid& id, const MeetingMetadata& metadata);
    void setSummaryDraft(const Uuid& id, const std::string& hint);

    MeetingMetadata metadata(const MeetingEntry& entry) const;
    bool hasDetailChanges(const MeetingEntry& entry) const;
    bool saveDetails(const Uuid& id);
    void scheduleDetailAutosaves();
    MeetingEntry meetingForExport(const MeetingEntry& entry) const;
    // Throws the validation error of the new meeting's details.
    MeetingEntry makeMeetingEntry(const MeetingSession& session, bool automaticTitle) const;
    // No value on success, else the German message.
    std::optional<std::string> saveCustomFields(const std::vector<MeetingFieldDefinition>& definitions);

private:
    RecorderViewModel(Ports ports, std::shared_ptr<AudioPreviewController> preview,
                      Executor::Clock::duration detailAutosaveDelay);
    void open(const std::optional<std::filesystem::path>& storageRoot);
    void bindControllers();
    void loadLibrary();
    void libraryLoaded(std::unique_ptr<MeetingLibrary> library, std::exception_ptr error);

    void notify(RecorderChange group) const;
    // Runs `work` on the background queue, then `done` on the main thread with what it threw,
    // unless the view model is gone by then.
    void inBackground(std::function<void()> work, std::function<void(RecorderViewModel&, std::exception_ptr)> done);

    // Session events and entry state of the meeting being recorded (kinds: SessionEventKind;
    // states: the words of MeetingEntry). `event` throws what writing the log threw.
    void event(std::string_view kind, const std::optional<std::string>& detail);
    void logEvent(std::string_view kind, const std::optional<std::string>& detail);
    void eventNotLogged(std::exception_ptr error);
    void recordState(std::string_view state);
    // For the writer's report of a change already shown: a failed write appears in `message`
    // as a refused change would have.
    Completion reportingWriteFailure(std::optional<std::string> RecorderViewModel::*message);
    // A library update whose failure must leave the snapshot as it was: written behind the
    // changes the writer holds while the main thread waits. Throws what the update threw.
    void updateLibraryAndWait(const std::function<void(LibrarySnapshot&)>& body);

    // Capture events and job planning.
    void handle(const CaptureEvent& event);
    void schedule(bool flushTail);

    // Helpers of sources, session events, drafts, entry edits and automatic titles.

    // The tests' way to the event log and entry state of a meeting without a running capture.
    friend class RecorderViewModelProbe;

    // Sets a published value and notifies its group, only when the value really changed.
    template <class T, class U>
    void assign(T& member, U&& value, RecorderChange group) {
        if (member == value) return;
        member = std::forward<U>(value);
        notify(group);
    }
    // Publishes the library's current content as `libraryState`.
    void publishLibrary();
    // The steps of `refreshSources` after the application list arrived.
    void listMicrophones(Done done);
    void sourcesListed(std::vector<MicrophoneChoice> microphones, Done done);
    void sourcesFailed(std::exception_ptr error, Done done);
    // The pending automatic save of one meeting's details, and its end.
    void startDetailAutosave(const Uuid& id);
    void detailAutosaveFired(const Uuid& id);
    void autosaveFailed(const MeetingEntry& before, const MeetingEntry& saved, std::exception_ptr error);
    // The library change that stores the meeting's drafts (or its stored values where none).
    std::function<void(MeetingEntry&)> storingDetails(const MeetingEntry& entry) const;

    // Helpers of recording start, pause, mute and stop.
    void performStart(const std::shared_ptr<TaskHandle>& task);
    void afterPreviewOff(const std::shared_ptr<TaskHandle>& task, const CaptureApplication& application,
                         std::exception_ptr error);
    void createMeeting(const MeetingSession& session, bool automaticTitle);
    void afterCaptureStart(const std::shared_ptr<TaskHandle>& task, std::exception_ptr error);
    void abandonStart(const std::shared_ptr<TaskHandle>& task, std::exception_ptr error);
    void failStart(const std::shared_ptr<TaskHandle>& task, std::exception_ptr error);
    void endFailedStart(const std::shared_ptr<TaskHandle>& task, const std::string& message);
    void startEnded();
    void handleFailure(const std::string& text);
    void handleCommitted(const AudioChunk& chunk);
    void countInEntry(const Uuid& meeting, const AudioChunk& chunk);
    void publishMeeting(const Uuid& meeting);
    bool canSwitchCapture() const;
    void switchCapture(const std::function<void(RecordingCapture&, Completion)>& apply,
                       std::function<void(RecorderViewModel&)> applied, Done done);
    void afterCaptureStop(StopDone done, std::exception_ptr error);
    void finalise(StopDone done, const Uuid& meeting);
    void buildFullAudio(StopDone done, const Uuid& meeting, std::shared_ptr<const RecoveryReport> report);
    void applyFinalisation(StopDone done, const Uuid& meeting, std::vector<AudioChunk> chunks);
    void finishStop(StopDone done);
    void failStop(StopDone done, std::exception_ptr error);

    // Helpers of launch recovery, audio actions, library actions and retention.

    // The steps of `recover` after the chunk store's scan, after planning the jobs, and its end.
    void recoveryScanned(RecoveryReport report, Done done);
    void buildRecoveredAudio(std::shared_ptr<const std::vector<AudioChunk>> chunks,
                             std::optional<std::string> found, Done done);
    void recoveryEnded(std::exception_ptr error, const Done& done);
    // The user's trash as the audio removal takes it.
    AudioRemoval::TrashOperation desktopTrash() const;
    void writeExport(const MeetingEntry& entry, bool plain, MeetingExport::Content content,
                     const std::filesystem::path& location);
    // Takes a meeting out of the library and the job database, both or neither.
    void forgetMeeting(const MeetingEntry& entry);
    // Cancels the meeting's pending autosave and drops its unsaved notes and details.
    void dropDetailDrafts(const Uuid& id);
    // The next periodic retention sweep, one interval from now.
    void scheduleRetentionCheck();
    // The library update after a sweep; what it failed with, if it failed.
    std::exception_ptr recordRemovedAudio(const std::vector<Uuid>& removed);
    void sweepEnded(std::exception_ptr error);

    // Ports and owned services. ----------------------------------------------------------------
    Ports ports_;
    Executor::Clock::duration detailAutosaveDelay_;
    std::filesystem::path root_;
    std::optional<WorkerLock> applicationLock_;
    std::unique_ptr<DurableChunkStore> store_;
    std::unique_ptr<SQLiteJobStore> database_;
    std::unique_ptr<MeetingLibrary> library_;
    // Present exactly when `library_` is; goes first, waiting for what it holds.
    std::unique_ptr<LibraryWriter> libraryWriter_;
    std::shared_ptr<AudioPreviewController> preview_;
    std::unique_ptr<InferenceController> inference_;
    ChangeObservers::Subscription inferenceObserver_;
    std::shared_ptr<RecordingCapture> capture_;

    // Sources and selection.
    std::vector<CaptureApplication> applications_{CaptureApplication::off(), CaptureApplication::systemOutput()};
    bool sourcesLoaded_ = false;
    std::vector<MicrophoneChoice> microphones_;
    std::int32_t selectedApplication_ = CaptureApplication::systemOutputID;
    std::string selectedMicrophone_;

    // Inputs of the next meeting.
    std::string meetingTitle_;
    MeetingMetadata newMeetingMetadata_;
    bool consentConfirmed_ = false;
    std::optional<Uuid> selectedProjectID_;

    // Drafts and autosave.
    std::map<Uuid, std::string> noteDrafts_;
    std::map<Uuid, MeetingMetadata> metadataDrafts_;
    std::set<Uuid> automaticallySavedMeetings_;
    std::map<Uuid, CancellationSource> detailAutosaveTasks_;
    std::map<Uuid, std::string> summaryDrafts_;

    // Retention.
    AudioRetentionPolicy audioRetention_;
    bool retentionChecksStarted_ = false;

    // Recording.
    bool isRecording_ = false;
    bool isPaused_ = false;
    bool isMuted_ = false;
    bool isBusy_ = false;
    bool isStarting_ = false;
    bool previewSuppressed_ = false;
    bool audioRestartRequired_ = false;
    std::shared_ptr<TaskHandle> startupTask_;
    std::optional<Uuid> activeSessionID_;
    std::vector<AudioChunk> sessionChunks_;
    bool stopping_ = false;
    bool recovered_ = false;
    bool libraryLoading_ = false;

    // Meters and counters.
    double microphoneLevel_ = 0;
    double meetingLevel_ = 0;
    double microphoneSavedUntil_ = 0;
    double meetingSavedUntil_ = 0;
    std::int64_t savedChunks_ = 0;
    std::int64_t recoveredChunks_ = 0;

    // Messages.
    std::string status_ = initialStatus;
    std::optional<std::string> warning_;
    std::optional<std::string> errorMessage_;
    std::optional<std::string> startupFailure_;

    // Library.
    LibrarySnapshot libraryState_;

    ChangeGroups<RecorderChange, 10> changes_;

    // Declared last: destroyed first, so no queued work outlives the stores it uses.
    SerialQueue workQueue_{"local.varnelo.scheduler"};
    SerialQueue background_{"local.varnelo.background"};
};

}  // namespace varnelo
