#include "VarneloApp/viewmodel/recorder/RecordingSession.hpp"

#include "MeetingCore/SessionEvent.hpp"
#include "MeetingCore/WorkScheduler.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"
#include "VarneloApp/support/RunOn.hpp"

#include <algorithm>
#include <utility>

namespace varnelo {

namespace {

constexpr const char* planningWaits = "Audio gesichert, Verarbeitung wartet: ";

}  // namespace

void RecordingSession::handle(const CaptureEvent& event) {
    if (const auto* level = std::get_if<CaptureEvent::Level>(&event.payload)) {
        context_.assign(level->source == AudioSource::microphone ? microphoneLevel_ : meetingLevel_, level->value,
                        RecorderChange::meters);
    } else if (const auto* warning = std::get_if<CaptureEvent::Warning>(&event.payload)) {
        context_.setWarning(std::optional(warning->text));
        logEvent(SessionEventKind::warning, warning->text);
    } else if (const auto* failure = std::get_if<CaptureEvent::Failed>(&event.payload)) {
        handleFailure(failure->text);
    } else if (const auto* committed = std::get_if<CaptureEvent::Committed>(&event.payload)) {
        handleCommitted(committed->chunk);
    }
}

// During the start the start flow decides what a failure means; afterwards the recording is
// stopped so that everything saved so far is finalised.
void RecordingSession::handleFailure(const std::string& text) {
    if (isStarting_) {
        context_.setWarning(std::optional(text));
        if (startupTask_) startupTask_->cancel();
        return;
    }
    context_.setErrorMessage(std::optional(text));
    logEvent(SessionEventKind::interrupted, text);
    // Held strongly: the stop must finish even if every window has let go of the view model.
    context_.ports().main.post([self = context_.holding(*this), text] {
        self->stop([self, text](bool) { self->context_.setErrorMessage(std::optional(text)); });
    });
}

void RecordingSession::handleCommitted(const AudioChunk& chunk) {
    const bool known = std::any_of(sessionChunks_.begin(), sessionChunks_.end(),
                                   [&](const AudioChunk& saved) { return saved.id == chunk.id; });
    if (known) return;
    sessionChunks_.push_back(chunk);
    context_.assign(savedChunks_, savedChunks_ + 1, RecorderChange::recording);
    if (activeSessionID_) countInEntry(*activeSessionID_, chunk);
    schedule(false);
    double& savedUntil = chunk.source == AudioSource::microphone ? microphoneSavedUntil_ : meetingSavedUntil_;
    context_.assign(savedUntil, std::max(savedUntil, chunk.endSeconds()), RecorderChange::recording);
}

void RecordingSession::countInEntry(const Uuid& meeting, const AudioChunk& chunk) {
    if (!context_.library()) {
        context_.setWarning(std::optional<std::string>(RecorderContext::libraryUnavailable));
        return;
    }
    try {
        context_.libraryWriter()->updateMeeting(
            meeting,
            [&](MeetingEntry& entry) {
                entry.chunkCount += 1;
                entry.duration = std::max(entry.duration, chunk.endSeconds());
            },
            context_.reportingWriteFailure(&RecorderContext::setWarning));
        context_.publishMeeting(meeting);
    } catch (...) {
        context_.setWarning(std::optional(describeError(std::current_exception())));
    }
}

// Every pass plans from all chunks of the recording, so a window a failed pass left out comes
// with the next one, and windows already queued are not queued twice.
void RecordingSession::schedule(bool flushTail) {
    if (!context_.database()) return;
    const auto weak = context_.weakTo(*this);
    runOn(
        context_.planningQueue(), context_.ports().main,
        [chunks = sessionChunks_, &database = *context_.database(), flushTail] {
            WorkScheduler::enqueue(chunks, database, flushTail);
        },
        [weak](std::exception_ptr error) {
            const auto model = weak.lock();
            if (!model) return;
            if (error) {
                model->context_.setWarning(std::optional(planningWaits + describeError(error)));
            } else {
                model->context_.inference().kick();
            }
        });
}

// Session events and entry state ---------------------------------------------------------------

// The event log and the entry state belong to the meeting being recorded; without one (or
// without a chunk store to hold its folder) there is nothing to write to.

void RecordingSession::event(std::string_view kind, const std::optional<std::string>& detail) {
    if (!activeSessionID_ || !context_.store()) return;
    MeetingLibrary::appendEvent(SessionEvent(std::string(kind), detail),
                                context_.store()->sessionDirectory(*activeSessionID_), context_.ports().libraryFiles);
}

// A pause, a mute or a capture warning must not wait for the log's sync: the append joins the
// library's writes, in order, and a failure comes back as a warning.
void RecordingSession::logEvent(std::string_view kind, const std::optional<std::string>& detail) {
    if (!activeSessionID_ || !context_.store()) return;
    if (!context_.libraryWriter()) {
        try {
            event(kind, detail);
        } catch (...) {
            eventNotLogged(std::current_exception());
        }
        return;
    }
    eventInOrder(*activeSessionID_, kind, detail, [weak = context_.weakTo(*this)](std::exception_ptr error) {
        const auto session = weak.lock();
        if (session && error) session->eventNotLogged(error);
    });
}

void RecordingSession::eventInOrder(const Uuid& meeting, std::string_view kind,
                                    const std::optional<std::string>& detail, Completion done) {
    context_.libraryWriter()->runInOrder(
        [entry = SessionEvent(std::string(kind), detail), directory = context_.store()->sessionDirectory(meeting),
         &files = context_.ports().libraryFiles] { MeetingLibrary::appendEvent(entry, directory, files); },
        std::move(done));
}

void RecordingSession::eventNotLogged(std::exception_ptr error) {
    context_.setWarning("Ereignis konnte nicht gespeichert werden: " + describeError(error));
}

void RecordingSession::recordState(std::string_view state) {
    if (!activeSessionID_) return;
    if (!context_.library()) {
        context_.setWarning(std::string(RecorderContext::libraryUnavailable));
        return;
    }
    const Uuid id = *activeSessionID_;
    try {
        context_.libraryWriter()->update(
            [&](LibrarySnapshot& snapshot) {
                if (MeetingEntry* entry = snapshot.meeting(id)) entry->state = state;
            },
            context_.reportingWriteFailure(&RecorderContext::setWarning));
    } catch (...) {
        context_.setWarning(describeError(std::current_exception()));
        return;
    }
    context_.publishLibrary();
}

}  // namespace varnelo
