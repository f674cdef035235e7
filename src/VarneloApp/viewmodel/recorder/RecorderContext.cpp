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

Completion RecorderContext::reportingWriteFailure(void (RecorderContext::*show)(const std::optional<std::string>&)) {
    return [weak = weakTo(*this), show](std::exception_ptr error) {
        const auto context = weak.lock();
        if (context && error) ((*context).*show)(describeError(error));
    };
}

void RecorderContext::updateLibraryAndWait(const std::function<void(LibrarySnapshot&)>& body) {
    if (!libraryWriter_) throw MeetingError::storage(libraryUnavailable);
    libraryWriter_->runAndWait([&](MeetingLibrary& library) { library.update(body); });
}

// The one road by which the windows change a library entry: the change runs on a copy in one
// library update, which checks and writes the whole library before it is adopted.
bool RecorderContext::editMeeting(const Uuid& id, const std::function<void(MeetingEntry&)>& change) {
    if (!library_) {
        setErrorMessage(std::string(libraryUnavailable));
        return false;
    }
    try {
        updateLibraryAndWait([&](LibrarySnapshot& snapshot) {
            MeetingEntry* entry = snapshot.meeting(id);
            if (!entry) throw MeetingError::invalidData("Meeting nicht gefunden.");
            change(*entry);
        });
    } catch (...) {
        setErrorMessage(describeError(std::current_exception()));
        return false;
    }
    publishLibrary();
    return true;
}

}  // namespace varnelo
