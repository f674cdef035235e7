#include "VarneloApp/viewmodel/RecorderViewModel.hpp"

#include "MeetingCore/WorkScheduler.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"
#include "VarneloApp/support/RunOn.hpp"

#include <algorithm>
#include <utility>

namespace varnelo {

namespace {

constexpr const char* planningWaits = "Audio gesichert, Verarbeitung wartet: ";

}  // namespace

void RecorderViewModel::handle(const CaptureEvent& event) {
    if (const auto* level = std::get_if<CaptureEvent::Level>(&event.payload)) {
        assign(level->source == AudioSource::microphone ? microphoneLevel_ : meetingLevel_, level->value,
               RecorderChange::meters);
    } else if (const auto* warning = std::get_if<CaptureEvent::Warning>(&event.payload)) {
        assign(warning_, std::optional(warning->text), RecorderChange::messages);
        logEvent(SessionEventKind::warning, warning->text);
    } else if (const auto* failure = std::get_if<CaptureEvent::Failed>(&event.payload)) {
        handleFailure(failure->text);
    } else if (const auto* committed = std::get_if<CaptureEvent::Committed>(&event.payload)) {
        handleCommitted(committed->chunk);
    }
}

// During the start the start flow decides what a failure means; afterwards the recording is
// stopped so that everything saved so far is finalised.
void RecorderViewModel::handleFailure(const std::string& text) {
    if (isStarting_) {
        assign(warning_, std::optional(text), RecorderChange::messages);
        if (startupTask_) startupTask_->cancel();
        return;
    }
    assign(errorMessage_, std::optional(text), RecorderChange::messages);
    logEvent(SessionEventKind::interrupted, text);
    // Held strongly: the stop must finish even if every window has let go of the view model.
    ports_.main.post([self = shared_from_this(), text] {
        self->stop([self, text](bool) { self->assign(self->errorMessage_, std::optional(text), RecorderChange::messages); });
    });
}

void RecorderViewModel::handleCommitted(const AudioChunk& chunk) {
    const bool known = std::any_of(sessionChunks_.begin(), sessionChunks_.end(),
                                   [&](const AudioChunk& saved) { return saved.id == chunk.id; });
    if (known) return;
    sessionChunks_.push_back(chunk);
    assign(savedChunks_, savedChunks_ + 1, RecorderChange::recording);
    if (activeSessionID_) countInEntry(*activeSessionID_, chunk);
    schedule(false);
    double& savedUntil = chunk.source == AudioSource::microphone ? microphoneSavedUntil_ : meetingSavedUntil_;
    assign(savedUntil, std::max(savedUntil, chunk.endSeconds()), RecorderChange::recording);
}

void RecorderViewModel::countInEntry(const Uuid& meeting, const AudioChunk& chunk) {
    if (!library_) {
        assign(warning_, std::optional<std::string>(libraryUnavailable), RecorderChange::messages);
        return;
    }
    try {
        libraryWriter_->updateMeeting(
            meeting,
            [&](MeetingEntry& entry) {
                entry.chunkCount += 1;
                entry.duration = std::max(entry.duration, chunk.endSeconds());
            },
            reportingWriteFailure(&RecorderViewModel::warning_));
        publishMeeting(meeting);
    } catch (...) {
        assign(warning_, std::optional(describeError(std::current_exception())), RecorderChange::messages);
    }
}

// Called after a change of that entry alone: the rest of what the windows show is the library's
// content already, and copying a library of a thousand meetings for every saved chunk would
// cost the main thread more than a frame.
void RecorderViewModel::publishMeeting(const Uuid& meeting) {
    MeetingEntry* shown = libraryState_.meeting(meeting);
    const MeetingEntry* stored = library_->snapshot().meeting(meeting);
    if (!shown || !stored || libraryState_.meetings.size() != library_->snapshot().meetings.size()) {
        return publishLibrary();
    }
    if (*shown == *stored) return;
    *shown = *stored;
    notify(RecorderChange::library);
}

// Every pass plans from all chunks of the recording, so a window a failed pass left out comes
// with the next one, and windows already queued are not queued twice.
void RecorderViewModel::schedule(bool flushTail) {
    if (!database_) return;
    const std::weak_ptr<RecorderViewModel> weak = weak_from_this();
    runOn(
        workQueue_, ports_.main,
        [chunks = sessionChunks_, &database = *database_, flushTail] { WorkScheduler::enqueue(chunks, database, flushTail); },
        [weak](std::exception_ptr error) {
            const auto model = weak.lock();
            if (!model) return;
            if (error) {
                model->assign(model->warning_, std::optional(planningWaits + describeError(error)),
                              RecorderChange::messages);
            } else {
                model->inference_->kick();
            }
        });
}

}  // namespace varnelo
