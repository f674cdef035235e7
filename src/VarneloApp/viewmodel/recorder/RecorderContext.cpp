#include "VarneloApp/viewmodel/recorder/RecorderContext.hpp"

#include "MeetingCore/DataDirectoryPreference.hpp"
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"

#include <utility>

namespace varnelo {

namespace {

constexpr const char* storagePrefix = "Lokaler Speicher konnte nicht geöffnet werden: ";
constexpr const char* libraryPrefix = "Meeting-Bibliothek konnte nicht geladen werden: ";

}  // namespace

RecorderContext::RecorderContext(RecorderPorts ports, std::shared_ptr<AudioPreviewController> preview)
    : ports_(std::move(ports)), preview_(std::move(preview)) {
    if (!preview_) {
        preview_ = AudioPreviewController::make(ports_.main, AudioPreviewController::defaultTimeout,
                                                ports_.previewCaptures);
    }
}

void RecorderContext::open(const std::optional<std::filesystem::path>& storageRoot) {
    const auto saved = DataDirectoryPreference::selectedRoot(ports_.preferences);
    root_ = storageRoot.value_or(saved.value_or(DataDirectoryPreference::defaultRoot()));

    try {
        if (!storageRoot && saved) DataDirectoryPreference::validate(root_);
        // Also a default folder (under a long XDG_DATA_HOME) must fit SQLite's limit, or the
        // library would list while nothing could be recorded.
        DataDirectoryPreference::validatePathLength(root_);
        DurableFiles::makePrivateFolders(root_);
        applicationLock_.emplace(root_, WorkerLock::Purpose::application);
        auto store = std::make_unique<DurableChunkStore>(root_ / "Meetings");
        auto database = std::make_unique<SQLiteJobStore>(root_ / SQLiteJobStore::fileName);
        store_ = std::move(store);
        database_ = std::move(database);
    } catch (...) {
        errorMessage_ = storagePrefix + describeError(std::current_exception());
    }

    inference_ = std::make_unique<InferenceController>(ports_.main, root_, database_.get(), ports_.models,
                                                       ports_.workers);
    // Only the storage failure above has set the error so far.
    startupFailure_ = errorMessage_;
}

// A large library takes longer than a frame to read and decode, so the window appears first.
// The read runs on the background queue ahead of the launch recovery posted there later, so
// the recovery's reconciliation always finds the library already in place.
void RecorderContext::loadLibrary() {
    if (!applicationLock_) return;
    libraryLoading_ = true;
    auto loaded = std::make_shared<std::unique_ptr<MeetingLibrary>>();
    inBackground(
        *this,
        [loaded, root = root_, &files = ports_.libraryFiles] {
            *loaded = std::make_unique<MeetingLibrary>(root, files);
        },
        [loaded](RecorderContext& context, std::exception_ptr error) {
            context.libraryLoaded(std::move(*loaded), error);
        });
}

void RecorderContext::libraryLoaded(std::unique_ptr<MeetingLibrary> library, std::exception_ptr error) {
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
    notify(RecorderChange::library);
    notify(RecorderChange::recording);
}

std::vector<MeetingFieldDefinition> RecorderContext::fieldDefinitions(const LibrarySnapshot& library) {
    return library.customFields.value_or(std::vector<MeetingFieldDefinition>{});
}

void RecorderContext::publishLibrary() {
    if (library_) assign(libraryState_, library_->snapshot(), RecorderChange::library);
}

// Called after a change of that entry alone: the rest of what the windows show is the library's
// content already, and copying a library of a thousand meetings for every saved chunk would
// cost the main thread more than a frame.
void RecorderContext::publishMeeting(const Uuid& meeting) {
    MeetingEntry* shown = libraryState_.meeting(meeting);
    const MeetingEntry* stored = library_->snapshot().meeting(meeting);
    if (!shown || !stored || libraryState_.meetings.size() != library_->snapshot().meetings.size()) {
        return publishLibrary();
    }
    if (*shown == *stored) return;
    *shown = *stored;
    notify(RecorderChange::library);
}

Completion RecorderContext::reportingWriteFailure(void (RecorderContext::*show)(const std::optional<std::string>&),
                                                  std::string prefix) {
    return [weak = weakTo(*this), show, prefix = std::move(prefix)](std::exception_ptr error) {
        const auto context = weak.lock();
        if (context && error) ((*context).*show)(prefix + describeError(error));
    };
}

void RecorderContext::changeLibrary(const std::function<void(LibrarySnapshot&)>& body, Completion answered) {
    auto change = std::make_shared<std::optional<LibraryChange>>();
    try {
        if (!libraryWriter_) throw MeetingError::storage(libraryUnavailable);
        const LibrarySnapshot before = library_->snapshot();
        libraryWriter_->update(body, takingBackOnFailure(change, answered));
        change->emplace(before, library_->snapshot());
    } catch (...) {
        if (answered) ports_.main.post([answered, error = std::current_exception()] { answered(error); });
        return;
    }
    publishLibrary();
}

void RecorderContext::changeMeeting(const Uuid& id, const std::function<void(MeetingEntry&)>& change,
                                    Completion answered) {
    auto made = std::make_shared<std::optional<LibraryChange>>();
    try {
        if (!libraryWriter_) throw MeetingError::storage(libraryUnavailable);
        const MeetingEntry* entry = library_->snapshot().meeting(id);
        if (!entry) throw MeetingError::invalidData("Meeting nicht gefunden.");
        const MeetingEntry before = *entry;
        libraryWriter_->updateMeeting(id, change, takingBackOnFailure(made, answered));
        made->emplace(before, *library_->snapshot().meeting(id));
    } catch (...) {
        if (answered) ports_.main.post([answered, error = std::current_exception()] { answered(error); });
        return;
    }
    publishMeeting(id);
}

void RecorderContext::editMeeting(const Uuid& id, const std::function<void(MeetingEntry&)>& change,
                                  std::function<void(bool stored)> answered) {
    changeMeeting(id, change, [weak = weakTo(*this), answered = std::move(answered)](std::exception_ptr error) {
        const auto context = weak.lock();
        if (!context) return;
        if (error) context->setErrorMessage(describeError(error));
        if (answered) answered(!error);
    });
}

// The undo's own write is not reported: its change's failure already was, and a quit writes
// the library again after a failed write.
Completion RecorderContext::takingBackOnFailure(std::shared_ptr<std::optional<LibraryChange>> change,
                                                Completion answered) {
    return [weak = weakTo(*this), change = std::move(change), answered = std::move(answered)](std::exception_ptr error) {
        const auto context = weak.lock();
        if (context && error && *change && !(*change)->isEmpty()) {
            try {
                context->libraryWriter_->update([&](LibrarySnapshot& snapshot) { (*change)->undo(snapshot); });
            } catch (const std::exception&) {
                // The library as it is now no longer passes its checks without the change (a
                // meeting moved into a new project meanwhile): it stays, and a later write may
                // store it. Nothing else can be done without losing the later change.
            }
            context->publishLibrary();
        }
        if (answered) answered(error);
    };
}

}  // namespace varnelo
