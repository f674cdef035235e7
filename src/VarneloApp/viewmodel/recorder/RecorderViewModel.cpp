#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/RecordingClock.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/UnicodeText.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

namespace varnelo {

namespace {

// The meeting's library entry, left in its folder when the folder goes to the trash, so the
// user who restores it finds its notes and details.
constexpr std::string_view libraryEntryFileName = "library-entry.json";
constexpr const char* removalFailedPrefix = "Meeting konnte nicht entfernt werden: ";

}  // namespace

std::shared_ptr<RecorderViewModel> RecorderViewModel::make(Ports ports, std::optional<std::filesystem::path> storageRoot,
                                                           std::shared_ptr<AudioPreviewController> preview,
                                                           Executor::Clock::duration detailAutosaveDelay) {
    std::shared_ptr<RecorderViewModel> model(
        new RecorderViewModel(std::move(ports), std::move(preview), detailAutosaveDelay));
    model->context_.setOwner(model);
    model->context_.open(storageRoot);
    model->retention().load();
    model->bindControllers();
    model->context_.loadLibrary();
    return model;
}

struct RecorderViewModel::Parts {
    Parts(RecorderContext& context, Executor::Clock::duration detailAutosaveDelay)
        : newMeeting(context),
          sources(context, recording),
          recording(context, sources, newMeeting),
          drafts(context, detailAutosaveDelay),
          audio(context, recording, drafts),
          retention(context, recording, audio),
          recovery(context, recording, retention),
          titles(context, recording) {}

    NewMeetingInputs newMeeting;
    CaptureSources sources;
    RecordingSession recording;
    MeetingDrafts drafts;
    MeetingAudio audio;
    AudioRetention retention;
    LaunchRecovery recovery;
    AutomaticMeetingTitles titles;
};

RecorderViewModel::RecorderViewModel(Ports ports, std::shared_ptr<AudioPreviewController> preview,
                                     Executor::Clock::duration detailAutosaveDelay)
    : context_(std::move(ports), std::move(preview)),
      parts_(std::make_unique<Parts>(context_, detailAutosaveDelay)) {}

RecorderViewModel::~RecorderViewModel() {
    // The preview controller may outlive us (it was handed in); its observer must not.
    context_.preview().setObserver({});
}

void RecorderViewModel::bindControllers() {
    const std::weak_ptr<RecorderViewModel> weak = weak_from_this();
    context_.preview().setObserver([weak] {
        if (const auto model = weak.lock()) model->context_.notify(RecorderChange::preview);
    });
    inferenceObserver_ = context_.inference().observe([weak] {
        if (const auto model = weak.lock()) model->context_.notify(RecorderChange::processing);
    });
    context_.inference().setNextTitleCandidate([weak]() -> std::optional<Uuid> {
        const auto model = weak.lock();
        return model ? model->titles().nextAutomaticTitle() : std::nullopt;
    });
    context_.inference().setDidGenerateTitle([weak](const Uuid& id) {
        if (const auto model = weak.lock()) model->titles().applyAutomaticTitle(id);
    });
}

CaptureSources& RecorderViewModel::sources() const { return parts_->sources; }

NewMeetingInputs& RecorderViewModel::newMeeting() const { return parts_->newMeeting; }

RecordingSession& RecorderViewModel::recording() const { return parts_->recording; }

MeetingDrafts& RecorderViewModel::drafts() const { return parts_->drafts; }

MeetingAudio& RecorderViewModel::audio() const { return parts_->audio; }

AudioRetention& RecorderViewModel::retention() const { return parts_->retention; }

LaunchRecovery& RecorderViewModel::recovery() const { return parts_->recovery; }

AutomaticMeetingTitles& RecorderViewModel::titles() const { return parts_->titles; }

ChangeObservers::Subscription RecorderViewModel::observe(RecorderChange group, ChangeObservers::Observer observer) {
    return context_.observe(group, std::move(observer));
}

void RecorderViewModel::setStatus(const std::string& status) { context_.setStatus(status); }

void RecorderViewModel::clearWarning() { context_.setWarning(std::nullopt); }

void RecorderViewModel::clearErrorMessage() { context_.setErrorMessage(std::nullopt); }

bool RecorderViewModel::isWritingLibrary() const {
    return context_.libraryWriter() && context_.libraryWriter()->isWriting();
}

void RecorderViewModel::whenLibraryWritten(std::function<void()> done) {
    if (!context_.libraryWriter()) return context_.ports().main.post(std::move(done));
    context_.libraryWriter()->whenWritten(std::move(done));
}

void RecorderViewModel::editMeeting(const Uuid& id, const std::function<void(MeetingEntry&)>& change,
                                    std::function<void(bool stored)> answered) {
    context_.editMeeting(id, change, std::move(answered));
}

// Meetings as a whole ------------------------------------------------------------------------------
// Only the text a meeting row offers when dragged: "varnelo:" and the canonical upper-case id,
// nothing around it, so no other text dropped on a project ever moves a meeting.
bool RecorderViewModel::moveMeeting(const std::string& payload, const Uuid& projectID) {
    constexpr std::string_view prefix = "varnelo:";
    if (!payload.starts_with(prefix)) return false;
    const std::string_view text = std::string_view(payload).substr(prefix.size());
    const std::optional<Uuid> meeting = Uuid::parse(text);
    if (!meeting || meeting->text() != text) return false;
    const auto& projects = context_.libraryState().projects;
    if (std::none_of(projects.begin(), projects.end(), [&](const MeetingProject& project) {
            return project.id == projectID;
        })) {
        return false;
    }
    if (!context_.libraryState().meeting(*meeting)) return false;
    editMeeting(*meeting, [&](MeetingEntry& entry) { entry.projectID = projectID; });
    return true;
}

void RecorderViewModel::confirmUnsavedNotes(std::function<void(bool proceed)> proceed) {
    const std::vector<Uuid> unsaved = drafts().unsavedMeetings();
    if (unsaved.empty()) return proceed(true);
    auto ask = [weak = context_.weakTo(drafts()), unsaved,
                proceed = std::move(proceed)](RecorderDialogs::UnsavedDetailsAnswer answer) {
        switch (answer) {
            case RecorderDialogs::UnsavedDetailsAnswer::saveAndQuit: {
                // Stops at the first meeting that cannot be saved: its edit says why. Quitting
                // goes on only once every meeting's details are in the file.
                const auto drafts = weak.lock();
                if (!drafts) return proceed(false);
                return drafts->saveDetailsInTurn(unsaved, proceed);
            }
            case RecorderDialogs::UnsavedDetailsAnswer::discard: return proceed(true);
            case RecorderDialogs::UnsavedDetailsAnswer::cancel: return proceed(false);
        }
    };
    context_.ports().dialogs.askUnsavedDetails(std::move(ask));
}

void RecorderViewModel::revealMeeting(const Uuid& id) {
    if (context_.libraryState().meeting(id)) {
        context_.ports().shell.openFolder(meetingFolder(context_.root(), id));
    }
}

void RecorderViewModel::exportMeeting(const Uuid& id, bool plain, MeetingExport::Content content, Done done) {
    const MeetingEntry* entry = context_.libraryState().meeting(id);
    if (!entry) {
        if (done) done();
        return;
    }
    std::string name = entry->title;
    std::replace(name.begin(), name.end(), '/', '-');
    name += plain ? ".txt" : ".md";
    context_.ports().dialogs.chooseExportPath(
        name, plain,
        [weak = weak_from_this(), entry = *entry, plain, content,
         done = std::move(done)](std::optional<std::filesystem::path> location) {
            const auto model = weak.lock();
            if (model && location) model->writeExport(entry, plain, content, *location);
            if (done) done();
        });
}

// What the user sees, unsaved details included, written whole or not at all.
void RecorderViewModel::writeExport(const MeetingEntry& entry, bool plain, MeetingExport::Content content,
                                    const std::filesystem::path& location) {
    try {
        const std::filesystem::path folder = meetingFolder(context_.root(), entry.id);
        std::optional<TranscriptDocument> transcript;
        if (context_.database()) {
            transcript = TranscriptStorage::load(entry.id, context_.root(), *context_.database());
        }
        const auto summary = TranscriptStorage::readOptional<SummaryArtifact>(folder / SummaryArtifact::fileName);
        const auto clock = TranscriptStorage::readOptional<RecordingClock>(folder / RecordingClock::fileName);
        const std::string text =
            MeetingExport::render(drafts().meetingForExport(entry), plain, transcript, summary, content, clock);
        DurableFiles::replaceAtomically(location, bytesOf(text));
    } catch (...) {
        context_.setErrorMessage("Export fehlgeschlagen: " + describeError(std::current_exception()));
    }
}

// What a removal under way needs once the library has answered.
struct RecorderViewModel::Removal {
    MeetingEntry entry;
    // Where the entry stood in the library, so it comes back there.
    std::size_t position;
    std::filesystem::path folder;
    std::filesystem::path inTrash;
};

void RecorderViewModel::trashMeeting(const Uuid& id) {
    const RecordingSession& session = recording();
    if (session.activeSessionID() == id || session.isBusy() || session.isStopping() ||
        context_.inference().isRunning()) {
        return;
    }
    const auto& meetings = context_.libraryState().meetings;
    const auto stored =
        std::find_if(meetings.begin(), meetings.end(), [&](const MeetingEntry& entry) { return entry.id == id; });
    if (stored == meetings.end()) return;
    Removal removal{*stored, static_cast<std::size_t>(stored - meetings.begin()), meetingFolder(context_.root(), id),
                    {}};
    try {
        TranscriptStorage::save(removal.entry, removal.folder / libraryEntryFileName);
        removal.inTrash = context_.ports().trash.moveToTrash(removal.folder);
    } catch (...) {
        context_.setErrorMessage(removalFailedPrefix + describeError(std::current_exception()));
        return;
    }
    forgetMeeting(std::move(removal));
}

// The library first, then the jobs: a meeting the library still lists keeps everything it
// needs, and when the jobs cannot go the entry comes back, so nothing of it goes unless all
// of it goes. The window shows the meeting gone at once. Until the library has answered, the
// recorder is busy and starts no worker, which would take up the meeting's jobs while its
// folder lies in the trash.
void RecorderViewModel::forgetMeeting(Removal removal) {
    recording().setBusy(true);
    context_.inference().setMaintenanceActive(true);
    const Uuid id = removal.entry.id;
    context_.changeLibrary(
        [&id](LibrarySnapshot& snapshot) {
            std::erase_if(snapshot.meetings, [&](const MeetingEntry& meeting) { return meeting.id == id; });
        },
        [weak = weak_from_this(), removal = std::move(removal)](std::exception_ptr error) {
            if (const auto model = weak.lock()) model->libraryForgot(removal, error);
        });
}

// A failed write has already put the entry back; a folder that cannot come back from the
// trash is the failure the user needs to hear of.
void RecorderViewModel::libraryForgot(const Removal& removal, std::exception_ptr error) {
    try {
        try {
            if (error) std::rethrow_exception(error);
            forgetJobs(removal);
        } catch (...) {
            context_.ports().trash.restore(removal.inTrash, removal.folder);
            throw;
        }
        drafts().forget(removal.entry.id);
    } catch (...) {
        context_.setErrorMessage(removalFailedPrefix + describeError(std::current_exception()));
    }
    recording().setBusy(false);
    context_.inference().setMaintenanceActive(false);
    // A look for work that came while the removal held the workers back.
    context_.inference().kick();
}

void RecorderViewModel::forgetJobs(const Removal& removal) {
    if (!context_.database()) return;
    try {
        context_.database()->forgetSession(removal.entry.id);
    } catch (...) {
        context_.changeLibrary([&removal](LibrarySnapshot& snapshot) {
            const std::size_t position = std::min(removal.position, snapshot.meetings.size());
            snapshot.meetings.insert(snapshot.meetings.begin() + static_cast<std::ptrdiff_t>(position), removal.entry);
        });
        throw;
    }
}

// Names are not compared with the existing projects: two projects may share a name, each with
// its own id. The library checks the whole result before anything is stored. The project is
// preset for the next meeting only once it is in the file: a failed write takes it back, and a
// preset must not name a project that is gone.
bool RecorderViewModel::createProject(const std::string& name, std::function<void(bool stored)> answered) {
    const std::string trimmed = UnicodeText::trimmed(name);
    if (trimmed.empty()) return false;
    const MeetingProject project{Uuid::random(), trimmed};
    context_.changeLibrary([&project](LibrarySnapshot& snapshot) { snapshot.projects.push_back(project); },
                           [weak = context_.weakTo(*this), id = project.id,
                            answered = std::move(answered)](std::exception_ptr error) {
                               const auto model = weak.lock();
                               if (!model) return;
                               if (error) {
                                   model->context_.setErrorMessage(describeError(error));
                               } else {
                                   model->newMeeting().setSelectedProjectID(id);
                               }
                               if (answered) answered(!error);
                           });
    return true;
}

// A list the checks refuse is answered like a refused change, posted, with the library untouched.
void RecorderViewModel::saveCustomFields(const std::vector<MeetingFieldDefinition>& definitions,
                                         FieldsAnswer answered) {
    const Completion answer = [answered = std::move(answered)](std::exception_ptr error) {
        if (answered) answered(error ? std::optional(describeError(error)) : std::nullopt);
    };
    std::vector<MeetingFieldDefinition> checked;
    try {
        checked = MeetingFieldDefinition::validated(definitions);
    } catch (...) {
        context_.ports().main.post([answer, error = std::current_exception()] { answer(error); });
        return;
    }
    context_.changeLibrary(
        [&checked](LibrarySnapshot& snapshot) {
            // Stored values keep the names their fields had until now, so a deleted field's
            // values stay readable under its old name.
            const std::vector<MeetingFieldDefinition> previous = RecorderContext::fieldDefinitions(snapshot);
            for (MeetingEntry& entry : snapshot.meetings) {
                if (entry.metadata) entry.metadata = entry.metadata->resolving(previous);
            }
            snapshot.customFields = checked;
        },
        answer);
}

}  // namespace varnelo
