#pragma once

#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/LibrarySnapshot.hpp"
#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/MeetingExport.hpp"
#include "MeetingCore/MeetingFieldDefinition.hpp"
#include "MeetingCore/MeetingLibrary.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/Uuid.hpp"
#include "VarneloApp/capture/AudioPreviewController.hpp"
#include "VarneloApp/processing/InferenceController.hpp"
#include "VarneloApp/support/Executor.hpp"
#include "VarneloApp/viewmodel/recorder/AudioRetention.hpp"
#include "VarneloApp/viewmodel/recorder/AutomaticMeetingTitles.hpp"
#include "VarneloApp/viewmodel/recorder/CaptureSources.hpp"
#include "VarneloApp/viewmodel/recorder/LaunchRecovery.hpp"
#include "VarneloApp/viewmodel/recorder/MeetingAudio.hpp"
#include "VarneloApp/viewmodel/recorder/MeetingDrafts.hpp"
#include "VarneloApp/viewmodel/recorder/NewMeetingInputs.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderChange.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderContext.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderPorts.hpp"
#include "VarneloApp/viewmodel/recorder/RecordingSession.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnelo {

// The app's one state object behind every window, composed of parts that each own one concern:
// the capture sources, the new meeting's inputs, the recording session, the meeting drafts with
// their autosave, the audio of finished meetings, its retention, the launch recovery and the
// automatic titles. The recorder itself holds what they share (the data folder and its stores,
// the library as the windows show it, the messages) and the actions on whole meetings.
//
// Plain C++ over ports, so the whole life cycle runs headless in tests. Everything happens on
// the main executor's thread; long file and database work runs on the background queue and
// job planning on the scheduler queue "local.varnelo.scheduler", and both report back through
// tasks posted to the main executor that hold the recorder weakly. Operations that the
// windows call and that take time end through a completion on the main thread; none throws
// (except where noted), failures land in `status`, `warning` and `errorMessage`.
//
// Made once per run with `make` and kept as a shared object; the application lock of the data
// folder is held for its lifetime.
class RecorderViewModel : public std::enable_shared_from_this<RecorderViewModel> {
public:
    using Done = std::function<void()>;
    using StopDone = RecordingSession::StopDone;
    using Ports = RecorderPorts;
    using MakeCapture = RecorderPorts::MakeCapture;
    using ApplicationsHandler = RecorderPorts::ApplicationsHandler;
    using ListApplications = RecorderPorts::ListApplications;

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

    // `observer` runs on the main thread after every change of the group's state, whichever
    // part changed it.
    [[nodiscard]] ChangeObservers::Subscription observe(RecorderChange group, ChangeObservers::Observer observer);

    // The parts ------------------------------------------------------------------------------------

    CaptureSources& sources() const;
    NewMeetingInputs& newMeeting() const;
    RecordingSession& recording() const;
    MeetingDrafts& drafts() const;
    MeetingAudio& audio() const;
    AudioRetention& retention() const;
    LaunchRecovery& recovery() const;
    AutomaticMeetingTitles& titles() const;

    // Published state: messages ------------------------------------------------------------------

    const std::string& status() const { return context_.status(); }
    // The windows write the status line too (the new-meeting screen's hints).
    void setStatus(const std::string& status);
    const std::optional<std::string>& warning() const { return context_.warning(); }
    const std::optional<std::string>& errorMessage() const { return context_.errorMessage(); }
    // The windows dismiss a message the user has read.
    void clearWarning();
    void clearErrorMessage();
    // Why the data folder, its stores or the library could not be opened at start-up; it holds
    // for the whole run (nothing retries), so unlike `errorMessage` no later listing of sources
    // or action message replaces it: the windows keep it in sight until the next start.
    const std::optional<std::string>& startupFailure() const { return context_.startupFailure(); }

    // Published state: library and storage -------------------------------------------------------

    const LibrarySnapshot& libraryState() const { return context_.libraryState(); }
    // True from the start until "library.json" has been read (or failed to read) in the background.
    bool isLibraryLoading() const { return context_.isLibraryLoading(); }
    const std::filesystem::path& root() const { return context_.root(); }
    // Absent when local storage could not be opened; absent for the whole run then.
    DurableChunkStore* store() const { return context_.store(); }
    SQLiteJobStore* database() const { return context_.database(); }
    MeetingLibrary* library() const { return context_.library(); }
    // Some accepted library change is not yet in "library.json" (its write runs, waits or
    // failed last).
    bool isWritingLibrary() const;
    // `done` runs on the main thread once the library's writer holds nothing any more.
    void whenLibraryWritten(std::function<void()> done);
    InferenceController& inference() const { return context_.inference(); }
    AudioPreviewController& preview() const { return context_.preview(); }

    // Library actions ----------------------------------------------------------------------------

    // Applies `change` to the entry at once and stores it without the window waiting for the
    // disk; `answered` learns whether it is stored (a failure also becomes `errorMessage`, and
    // the change is taken back). See RecorderContext::editMeeting.
    void editMeeting(const Uuid& id, const std::function<void(MeetingEntry&)>& change,
                     std::function<void(bool stored)> answered = {});
    // A drop of "varnelo:" + the meeting's upper-case id onto a project; true when the drop is
    // one and the move is under way.
    bool moveMeeting(const std::string& payload, const Uuid& projectID);
    // Asks about unsaved meeting details before quitting; `proceed` with true when quitting
    // may go on, after a save only once every meeting's details are in the file.
    void confirmUnsavedNotes(std::function<void(bool proceed)> proceed);
    void revealMeeting(const Uuid& id);
    // Appends a project named `name` trimmed of white space and line breaks, with a new random
    // id, in one library update: shown at once, stored without the window waiting for the disk.
    // Once it is in the file it is preset for the next new meeting; a failure takes it back and
    // becomes `errorMessage`. `answered` learns on the main thread whether it is stored. A blank
    // name changes nothing, is not answered and gives false; true when the creation is under way.
    bool createProject(const std::string& name, std::function<void(bool stored)> answered = {});
    void exportMeeting(const Uuid& id, bool plain, MeetingExport::Content content, Done done = {});
    void trashMeeting(const Uuid& id);
    // No value once the list is in the library's file, else the German message.
    using FieldsAnswer = std::function<void(std::optional<std::string> error)>;
    // Replaces the library's field definitions with the checked list, shown at once; `answered`
    // on the main thread once it is stored or refused (then the library shows the old list).
    void saveCustomFields(const std::vector<MeetingFieldDefinition>& definitions, FieldsAnswer answered);

private:
    // The tests' way to the state of the library's writer.
    friend class RecorderViewModelProbe;

    RecorderViewModel(Ports ports, std::shared_ptr<AudioPreviewController> preview,
                      Executor::Clock::duration detailAutosaveDelay);
    void bindControllers();
    void writeExport(const MeetingEntry& entry, bool plain, MeetingExport::Content content,
                     const std::filesystem::path& location);
    // Takes a meeting whose folder went to the trash out of the library and the job database,
    // both or neither; else its folder comes back.
    struct Removal;
    void forgetMeeting(Removal removal);
    void libraryForgot(const Removal& removal, std::exception_ptr error);
    // Forgets the meeting's jobs; when they cannot go, the entry goes back into the library.
    void forgetJobs(const Removal& removal);

    // Goes first in and last out: every part holds it by reference, and its work queues are
    // emptied before its stores go.
    RecorderContext context_;
    ChangeObservers::Subscription inferenceObserver_;
    // The parts by value in one piece, so they can refer to each other from the start: the
    // capture sources and the recording session each ask the other.
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace varnelo
