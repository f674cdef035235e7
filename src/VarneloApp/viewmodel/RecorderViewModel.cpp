/*
 * Builds the recorder model and holds its published state. `make` runs the constructor, then
 * `open`, `bindControllers` and `loadLibrary` in that order. `open` chooses the root folder, takes
 * the application lock and opens both stores; `loadLibrary` reads the library in the background
 * and installs it through `libraryLoaded`. Setters change fields through `assign`, which tags each
 * change with the group its observers listen to. Library writes go through `libraryWriter_`, and
 * `publishLibrary` copies the library's snapshot into `libraryState_` for the windows.
 */
#include "VarneloApp/viewmodel/RecorderViewModel.hpp"

#include "MeetingCore/AudioInputSelection.hpp"
#include "MeetingCore/DataDirectoryPreference.hpp"
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"
#include "VarneloApp/support/RunOn.hpp"

#include <utility>

namespace varnelo {

namespace {

// Storage and library failures become the startup failure, while a retention failure only sets a
// warning.
constexpr const char* storagePrefix = "Lokaler Speicher konnte nicht geöffnet werden: ";
constexpr const char* libraryPrefix = "Meeting-Bibliothek konnte nicht geladen werden: ";
constexpr const char* retentionPrefix = "Audioaufbewahrung konnte nicht geladen werden; Audio bleibt erhalten: ";

AudioInputSelection selectionOf(std::int32_t application, const std::string& microphone) {
    return AudioInputSelection::fromChoice(application, microphone);
}

}  // namespace

std::shared_ptr<RecorderViewModel> RecorderViewModel::make(Ports ports, std::optional<std::filesystem::path> storageRoot,
                                                           std::shared_ptr<AudioPreviewController> preview,
                                                           Executor::Clock::duration detailAutosaveDelay) {
    // `weak_from_this` works only once a shared pointer owns the object, so binding cannot happen
    // in the constructor. `open` must come first because it creates `inference_` and the lock that
    // `loadLibrary` checks.
    std::shared_ptr<RecorderViewModel> model(
        new RecorderViewModel(std::move(ports), std::move(preview), detailAutosaveDelay));
    model->open(storageRoot);
    model->bindControllers();
    model->loadLibrary();
    return model;
}

RecorderViewModel::RecorderViewModel(Ports ports, std::shared_ptr<AudioPreviewController> preview,
                                     Executor::Clock::duration detailAutosaveDelay)
    : ports_(std::move(ports)), detailAutosaveDelay_(detailAutosaveDelay), preview_(std::move(preview)) {
    // A preview controller is built here only when none was handed in.
    if (!preview_) {
        preview_ = AudioPreviewController::make(ports_.main, AudioPreviewController::defaultTimeout,
                                                ports_.previewCaptures);
    }
}

RecorderViewModel::~RecorderViewModel() {
    // The preview controller may outlive us (it was handed in); its observer must not.
    preview_->setObserver({});
}

void RecorderViewModel::open(const std::optional<std::filesystem::path>& storageRoot) {
    const auto saved = DataDirectoryPreference::selectedRoot(ports_.preferences);
    // An explicit root wins over the saved preference, and the saved preference wins over the
    // default folder.
    root_ = storageRoot.value_or(saved.value_or(DataDirectoryPreference::defaultRoot()));

    std::optional<std::string> storageMessage;
    try {
        // Only a root taken from the saved preference is validated here; the explicit root and the
        // default are not.
        if (!storageRoot && saved) DataDirectoryPreference::validate(root_);
        // Also a default folder (under a long XDG_DATA_HOME) must fit SQLite's limit, or the
        // library would list while nothing could be recorded.
        DataDirectoryPreference::validatePathLength(root_);
        DurableFiles::makePrivateFolders(root_);
        // If the lock throws, the stores are never opened. Both stores are moved in only after
        // both have been built, so a failure in the second leaves both members empty, and
        // `canStart` stays false.
        applicationLock_.emplace(root_, WorkerLock::Purpose::application);
        auto store = std::make_unique<DurableChunkStore>(root_ / "Meetings");
        auto database = std::make_unique<SQLiteJobStore>(root_ / SQLiteJobStore::fileName);
        store_ = std::move(store);
        database_ = std::move(database);
    } catch (...) {
        storageMessage = storagePrefix + describeError(std::current_exception());
    }

    // Built even when storage failed, in which case it receives a null database pointer.
    inference_ = std::make_unique<InferenceController>(ports_.main, root_, database_.get(), ports_.models,
                                                       ports_.workers);
    if (storageMessage) errorMessage_ = storageMessage;

    // Only the storage failure above has set the error so far.
    startupFailure_ = errorMessage_;

    try {
        // On failure, `audioRetention_` keeps whatever value it had before, and recording is not
        // blocked.
        audioRetention_ = AudioRetentionPolicy::load(root_);
    } catch (...) {
        warning_ = retentionPrefix + describeError(std::current_exception());
    }
}

// A large library takes longer than a frame to read and decode, so the window appears first.
// The read runs on the background queue ahead of the launch recovery posted there later, so
// the recovery's reconciliation always finds the library already in place.
void RecorderViewModel::loadLibrary() {
    // Without the lock no library is loaded, so `library_` stays null and neither start nor
    // preview is ever allowed.
    if (!applicationLock_) return;
    libraryLoading_ = true;
    // The background work and the completion share this slot; the library is built in one and
    // moved out in the other.
    auto loaded = std::make_shared<std::unique_ptr<MeetingLibrary>>();
    inBackground([loaded, root = root_, &files = ports_.libraryFiles] {
                     *loaded = std::make_unique<MeetingLibrary>(root, files);
                 },
                 [loaded](RecorderViewModel& model, std::exception_ptr error) {
                     model.libraryLoaded(std::move(*loaded), error);
                 });
}

void RecorderViewModel::libraryLoaded(std::unique_ptr<MeetingLibrary> library, std::exception_ptr error) {
    // On error no writer is made, so every later `updateLibraryAndWait` throws the storage error.
    libraryLoading_ = false;
    if (error) {
        errorMessage_ = libraryPrefix + describeError(error);
        startupFailure_ = errorMessage_;
        notify(RecorderChange::messages);
    } else {
        library_ = std::move(library);
        libraryWriter_ = std::make_unique<LibraryWriter>(*library_, ports_.main);
        libraryState_ = library_->snapshot();
    }
    // Recording is notified as well, because `canStart` and `canPreview` depend on `library_`.
    notify(RecorderChange::library);
    notify(RecorderChange::recording);
}

void RecorderViewModel::bindControllers() {
    const std::weak_ptr<RecorderViewModel> weak = weak_from_this();
    // The observers hold weak pointers, so they never keep the model alive; the destructor also
    // clears the preview's observer.
    preview_->setObserver([weak] {
        if (const auto model = weak.lock()) model->notify(RecorderChange::preview);
    });
    inferenceObserver_ = inference_->observe([weak] {
        if (const auto model = weak.lock()) model->notify(RecorderChange::processing);
    });
    inference_->setNextTitleCandidate([weak]() -> std::optional<Uuid> {
        const auto model = weak.lock();
        // Once the model is gone, inference gets no title candidate.
        return model ? model->nextAutomaticTitle() : std::nullopt;
    });
    inference_->setDidGenerateTitle([weak](const Uuid& id) {
        if (const auto model = weak.lock()) model->applyAutomaticTitle(id);
    });
}

ChangeObservers::Subscription RecorderViewModel::observe(RecorderChange group, ChangeObservers::Observer observer) {
    return changes_.observe(group, std::move(observer));
}

void RecorderViewModel::notify(RecorderChange group) const { changes_.notify(group); }

void RecorderViewModel::inBackground(std::function<void()> work,
                                     std::function<void(RecorderViewModel&, std::exception_ptr)> done) {
    const std::weak_ptr<RecorderViewModel> weak = weak_from_this();
    // The work runs on `background_` and the completion on the main executor; if the model is gone
    // by then, `done` is skipped.
    runOn(background_, ports_.main, std::move(work), [weak, done = std::move(done)](std::exception_ptr error) {
        if (const auto model = weak.lock()) done(*model, error);
    });
}

// Published state the windows write --------------------------------------------------------------

void RecorderViewModel::setSelectedApplication(std::int32_t id) {
    assign(selectedApplication_, id, RecorderChange::sources);
}

void RecorderViewModel::setSelectedMicrophone(const std::string& id) {
    assign(selectedMicrophone_, id, RecorderChange::sources);
}

void RecorderViewModel::setMeetingTitle(const std::string& title) {
    assign(meetingTitle_, title, RecorderChange::newMeeting);
}

void RecorderViewModel::setConsentConfirmed(bool confirmed) {
    assign(consentConfirmed_, confirmed, RecorderChange::newMeeting);
}

void RecorderViewModel::setNewMeetingMetadata(const MeetingMetadata& metadata) {
    assign(newMeetingMetadata_, metadata, RecorderChange::newMeeting);
}

void RecorderViewModel::setSelectedProjectID(const std::optional<Uuid>& project) {
    assign(selectedProjectID_, project, RecorderChange::newMeeting);
}

void RecorderViewModel::setPreviewSuppressed(bool suppressed) {
    assign(previewSuppressed_, suppressed, RecorderChange::recording);
}

void RecorderViewModel::setStatus(const std::string& status) { assign(status_, status, RecorderChange::messages); }

void RecorderViewModel::clearWarning() { assign(warning_, std::nullopt, RecorderChange::messages); }

void RecorderViewModel::clearErrorMessage() { assign(errorMessage_, std::nullopt, RecorderChange::messages); }

void RecorderViewModel::publishLibrary() {
    // Does nothing until a library has loaded.
    if (library_) assign(libraryState_, library_->snapshot(), RecorderChange::library);
}

// Takes a pointer to any optional-string member, for example `&RecorderViewModel::errorMessage_`,
// and sets it only when the write fails.
Completion RecorderViewModel::reportingWriteFailure(std::optional<std::string> RecorderViewModel::*message) {
    return [weak = weak_from_this(), message](std::exception_ptr error) {
        const auto model = weak.lock();
        if (model && error) model->assign((*model).*message, std::optional(describeError(error)), RecorderChange::messages);
    };
}

void RecorderViewModel::updateLibraryAndWait(const std::function<void(LibrarySnapshot&)>& body) {
    // Throws when the library failed to load, so callers report it as an error rather than writing
    // to nothing.
    if (!libraryWriter_) throw MeetingError::storage(libraryUnavailable);
    libraryWriter_->runAndWait([&](MeetingLibrary& library) { library.update(body); });
}

void RecorderViewModel::whenLibraryWritten(std::function<void()> done) {
    // Without a writer nothing is pending, but `done` is posted to the main executor rather than
    // called inline.
    if (!libraryWriter_) return ports_.main.post(std::move(done));
    libraryWriter_->whenWritten(std::move(done));
}

// Derived values --------------------------------------------------------------------------------

bool RecorderViewModel::canStart() const {
    // Starting also needs consent, at least one input, both stores, the library and no leftover
    // capture.
    return !isBusy_ && !isRecording_ && !preview_->requiresRestart() && !audioRestartRequired_ && consentConfirmed_ &&
           selectionOf(selectedApplication_, selectedMicrophone_).hasInput() && store_ && database_ && !capture_ &&
           library_;
}

bool RecorderViewModel::canPreview() const {
    // Unlike `canStart`, the preview needs loaded sources and no suppression, but not consent, an
    // input or the chunk store.
    return sourcesLoaded_ && !previewSuppressed_ && !preview_->requiresRestart() && !audioRestartRequired_ &&
           !isBusy_ && !isRecording_ && !capture_ && database_ && library_;
}

std::string RecorderViewModel::trackDescription() const {
    // The count of selected sources picks the text: two for both inputs, one for either, anything
    // else prompts for a choice.
    switch (selectionOf(selectedApplication_, selectedMicrophone_).sources().size()) {
        case 2: return "Zwei Tonspuren · lokal gespeichert";
        case 1: return "Eine Tonspur · lokal gespeichert";
        default: return "Mindestens einen Toneingang auswählen";
    }
}

}  // namespace varnelo
