#pragma once

#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/LibraryChange.hpp"
#include "MeetingCore/LibrarySnapshot.hpp"
#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/MeetingFieldDefinition.hpp"
#include "MeetingCore/MeetingLibrary.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/Uuid.hpp"
#include "MeetingCore/WorkerLock.hpp"
#include "VarneloApp/capture/AudioPreviewController.hpp"
#include "VarneloApp/processing/InferenceController.hpp"
#include "VarneloApp/support/AsyncOperation.hpp"
#include "VarneloApp/support/RunOn.hpp"
#include "VarneloApp/support/SerialQueue.hpp"
#include "VarneloApp/support/ChangeGroups.hpp"
#include "VarneloApp/viewmodel/recorder/LibraryWriter.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderChange.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderPorts.hpp"

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace varnelo {

// What the parts of the recorder view model share: the ports, the data folder with its lock,
// stores and library, the processing controller and the level preview, the messages, the change
// notification and the two work queues.
//
// Owned by the recorder; the parts hold it by reference. Work that comes back later (from a
// queue, a timer or a capture) reaches a part only through `weakTo`, which expires with the
// recorder, so nothing runs on a part that is gone.
class RecorderContext {
public:
    static constexpr const char* initialStatus = "Quellen laden, Anwendung wählen und Aufnahme freigeben.";
    static constexpr const char* libraryUnavailable = "Bibliothek nicht verfügbar.";

    RecorderContext(RecorderPorts ports, std::shared_ptr<AudioPreviewController> preview);
    RecorderContext(const RecorderContext&) = delete;
    RecorderContext& operator=(const RecorderContext&) = delete;

    // Opens the data folder (`storageRoot`, else the saved choice, else the default) with its
    // lock, chunk store and job database; problems end up in the messages and absent stores.
    void open(const std::optional<std::filesystem::path>& storageRoot);
    // The shared object that keeps the parts alive; set once, right after it is made.
    void setOwner(std::weak_ptr<void> owner) { owner_ = std::move(owner); }
    // Reads "library.json" in the background.
    void loadLibrary();

    // Ports and stores ---------------------------------------------------------------------------

    RecorderPorts& ports() { return ports_; }
    const std::filesystem::path& root() const { return root_; }
    // Absent when local storage could not be opened; absent for the whole run then.
    DurableChunkStore* store() const { return store_.get(); }
    SQLiteJobStore* database() const { return database_.get(); }
    MeetingLibrary* library() const { return library_.get(); }
    // Present exactly when `library` is.
    LibraryWriter* libraryWriter() const { return libraryWriter_.get(); }
    InferenceController& inference() const { return *inference_; }
    AudioPreviewController& preview() const { return *preview_; }
    // For work that must keep the preview alive however long it takes.
    const std::shared_ptr<AudioPreviewController>& sharedPreview() const { return preview_; }
    // Job planning of the recording runs here, one pass after the other.
    SerialQueue& planningQueue() { return workQueue_; }

    // The library as the windows show it ----------------------------------------------------------

    const LibrarySnapshot& libraryState() const { return libraryState_; }
    bool isLibraryLoading() const { return libraryLoading_; }
    // Publishes the library's current content as `libraryState`.
    void publishLibrary();
    // Publishes one entry after a change of that entry alone.
    void publishMeeting(const Uuid& meeting);
    // A library change whose outcome the caller needs (a sheet that stays open on failure, a
    // start that must not go on without its entry), without the main thread ever waiting for
    // the disk. The change is the published library at once; `answered` runs on the main
    // thread once it is in "library.json" (no error) or has failed (the error). A change the
    // checks refuse changes nothing. A change whose write failed is taken back where nothing
    // changed it since (LibraryChange), so a later write never stores what was reported as
    // failed, and the windows show the library as it was again.
    void changeLibrary(const std::function<void(LibrarySnapshot&)>& body, Completion answered = {});
    // The same for one meeting's entry; an id no entry has fails with "Meeting nicht gefunden.".
    void changeMeeting(const Uuid& id, const std::function<void(MeetingEntry&)>& change, Completion answered = {});
    // `changeMeeting` for the windows' own edits: a failure also becomes `errorMessage`, and
    // `answered` learns whether the change is stored.
    void editMeeting(const Uuid& id, const std::function<void(MeetingEntry&)>& change,
                     std::function<void(bool stored)> answered = {});
    // The custom fields the library defines, none when it defines none.
    static std::vector<MeetingFieldDefinition> fieldDefinitions(const LibrarySnapshot& library);

    // Messages --------------------------------------------------------------------------------------

    const std::string& status() const { return status_; }
    const std::optional<std::string>& warning() const { return warning_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    const std::optional<std::string>& startupFailure() const { return startupFailure_; }
    void setStatus(const std::string& status) { assign(status_, status, RecorderChange::messages); }
    void setWarning(const std::optional<std::string>& warning) { assign(warning_, warning, RecorderChange::messages); }
    void setErrorMessage(const std::optional<std::string>& message) {
        assign(errorMessage_, message, RecorderChange::messages);
    }
    // For the writer's report of a change already shown: a failed write appears through `show`,
    // after `prefix`, as a refused change would have.
    Completion reportingWriteFailure(void (RecorderContext::*show)(const std::optional<std::string>&),
                                     std::string prefix = {});

    // Change notification ---------------------------------------------------------------------------

    [[nodiscard]] ChangeObservers::Subscription observe(RecorderChange group, ChangeObservers::Observer observer) {
        return changes_.observe(group, std::move(observer));
    }
    void notify(RecorderChange group) const { changes_.notify(group); }
    // Sets a published value and notifies its group, only when the value really changed.
    template <class T, class U>
    void assign(T& member, U&& value, RecorderChange group) {
        if (member == value) return;
        member = std::forward<U>(value);
        notify(group);
    }

    // Work that comes back later ------------------------------------------------------------------

    // `part` while the recorder that owns it lives.
    template <class Part>
    std::weak_ptr<Part> weakTo(Part& part) const {
        return holding(part);
    }
    // `part`, keeping the recorder alive as long as the pointer is held.
    template <class Part>
    std::shared_ptr<Part> holding(Part& part) const {
        return std::shared_ptr<Part>(owner_.lock(), &part);
    }
    // Runs `work` on the background queue, then `done` on the main thread with what it threw,
    // unless the recorder is gone by then.
    template <class Part>
    void inBackground(Part& part, std::function<void()> work,
                      std::type_identity_t<std::function<void(Part&, std::exception_ptr)>> done) {
        runOn(background_, ports_.main, std::move(work),
              [weak = weakTo(part), done = std::move(done)](std::exception_ptr error) {
                  if (const auto held = weak.lock()) done(*held, error);
              });
    }

private:
    // Completes a change once its write reported: a failure takes it back first.
    Completion takingBackOnFailure(std::shared_ptr<std::optional<LibraryChange>> change, Completion answered);
    void libraryLoaded(std::unique_ptr<MeetingLibrary> library, std::exception_ptr error);

    RecorderPorts ports_;
    std::weak_ptr<void> owner_;
    std::filesystem::path root_;
    std::optional<WorkerLock> applicationLock_;
    std::unique_ptr<DurableChunkStore> store_;
    std::unique_ptr<SQLiteJobStore> database_;
    std::unique_ptr<MeetingLibrary> library_;
    // Present exactly when `library_` is; goes first, waiting for what it holds.
    std::unique_ptr<LibraryWriter> libraryWriter_;
    std::shared_ptr<AudioPreviewController> preview_;
    std::unique_ptr<InferenceController> inference_;

    LibrarySnapshot libraryState_;
    bool libraryLoading_ = false;

    std::string status_ = initialStatus;
    std::optional<std::string> warning_;
    std::optional<std::string> errorMessage_;
    std::optional<std::string> startupFailure_;

    ChangeGroups<RecorderChange, 10> changes_;

    // Declared last: destroyed first, so no queued work outlives the stores it uses.
    SerialQueue workQueue_{"local.varnelo.scheduler"};
    SerialQueue background_{"local.varnelo.background"};
};

}  // namespace varnelo
