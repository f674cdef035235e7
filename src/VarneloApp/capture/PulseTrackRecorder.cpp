/*
 * Keeps one track's record streams matched to the sound server by reconciling. Relevant server
 * events enable a deferred event. On the loop thread, that event queries the server for what the
 * track wants, collects it into collected_ by key, and apply() diffs it against members_. apply()
 * drops ended or unwanted streams, attaches new ones, and fails a single-source track that has no
 * stream left. start() waits on the loop until the first apply has settled or something failed.
 * stop() cancels the query, frees the deferred event, removes the event handler and destroys the
 * streams. All of this state is touched only with the loop's lock held.
 */
#include "VarneloApp/capture/PulseTrackRecorder.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "VarneloApp/capture/CapturableApplications.hpp"
#include "VarneloApp/capture/PulseConnection.hpp"

#include <pulse/introspect.h>
#include <pulse/proplist.h>

#include <algorithm>

namespace varnelo {

namespace {

// User-facing German texts. Which of the missing or interrupted variants is shown depends on
// whether start() has already succeeded.
const char* const microphoneMissing = "Das ausgewählte Mikrofon ist nicht verfügbar.";
const char* const microphoneInterrupted = "Mikrofonaufnahme wurde unterbrochen. Gerät prüfen und Aufnahme neu starten.";
const char* const outputMissing = "Keine verfügbare Tonausgabe zum Aufnehmen.";
const char* const outputInterrupted = "Die Tonausgabe des Systems ist nicht mehr verfügbar.";
const char* const serverLost = "Die Verbindung zum Soundserver ist abgebrochen.";

// Records the source itself: a microphone or a sink's monitor.
PulseRecordStream::Target sourceTarget(const std::string& name) { return {name, std::nullopt, true}; }

// Only these facilities change which streams a track wants; client events, which the connection
// also delivers, are ignored.
bool mattersForTracks(pa_subscription_event_type_t type) {
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    return facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT || facility == PA_SUBSCRIPTION_EVENT_SINK ||
           facility == PA_SUBSCRIPTION_EVENT_SOURCE || facility == PA_SUBSCRIPTION_EVENT_SERVER;
}

}  // namespace

PulseTrackRecorder::PulseTrackRecorder(std::shared_ptr<PulseConnection> connection, TrackSource source,
                                       Handlers handlers)
    : connection_(std::move(connection)), source_(std::move(source)), handlers_(std::move(handlers)) {}

PulseTrackRecorder::~PulseTrackRecorder() { stop(); }

void PulseTrackRecorder::start() {
    // Runs before the lock is taken; if it throws, nothing has been set up yet.
    if (source_.kind == TrackSource::Kind::application) requireCapturable(*connection_, source_.processID);
    const PulseConnection::Lock lock(*connection_);
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(connection_->loop());
    // Created disabled, and its callback disables itself before reconciling. So each enable leads
    // to one reconcile on a later loop turn, and several enables in between merge into one.
    reconcileEvent_ = api->defer_new(
        api,
        [](pa_mainloop_api* loopAPI, pa_defer_event* event, void* self) {
            loopAPI->defer_enable(event, 0);
            static_cast<PulseTrackRecorder*>(self)->reconcile();
        },
        this);
    api->defer_enable(reconcileEvent_, 0);
    // The object index is ignored: any relevant event re-queries the whole state.
    eventHandler_ = connection_->addEventHandler([this](pa_subscription_event_type_t type, std::uint32_t) {
        if (mattersForTracks(type)) scheduleReconcile();
    });
    scheduleReconcile();
    while (!failure_ && !isSettled()) pa_threaded_mainloop_wait(connection_->loop());
    // A failure before start is thrown rather than reported. fail() did not call the failed
    // handler because started_ was still false.
    if (failure_) {
        const std::string reason = *failure_;
        stop();
        throw MeetingError::invalidData(reason);
    }
    // From here on, failures go to handlers_.failed and use the interrupted messages.
    started_ = true;
}

void PulseTrackRecorder::stop() {
    const PulseConnection::Lock lock(*connection_);
    // stopped_ makes a second call, such as the destructor's after a failed start, do nothing.
    if (stopped_) return;
    stopped_ = true;
    // Cancelled first, so no list callback can still arrive and call apply on torn-down state.
    if (query_ != nullptr) {
        pa_operation_cancel(query_);
        pa_operation_unref(query_);
        query_ = nullptr;
    }
    if (reconcileEvent_ != nullptr) {
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(connection_->loop());
        api->defer_free(reconcileEvent_);
        reconcileEvent_ = nullptr;
    }
    if (eventHandler_) connection_->removeEventHandler(*eventHandler_);
    // Destroys the streams without calling handlers_.left for them.
    members_.clear();
}

void PulseTrackRecorder::scheduleReconcile() {
    // Does nothing after stop, or before start has created the deferred event.
    if (stopped_ || reconcileEvent_ == nullptr) return;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(connection_->loop());
    api->defer_enable(reconcileEvent_, 1);
}

void PulseTrackRecorder::reconcile() {
    if (stopped_ || failure_) return;
    if (!connection_->isConnected()) {
        fail(serverLost);
        return;
    }
    // A query is already running: mark it, so finishQuery runs one more reconcile with fresh data
    // instead of overlapping queries.
    if (query_ != nullptr) {
        reconcileAgain_ = true;
        return;
    }
    // Cleared per query; the list callbacks fill it and finishQuery applies it.
    collected_.clear();
    pa_context* context = connection_->context();
    switch (source_.kind) {
        case TrackSource::Kind::application:
            query(pa_context_get_sink_input_info_list(context, &PulseTrackRecorder::onSinkInputs, this));
            break;
        case TrackSource::Kind::systemOutput:
            query(pa_context_get_server_info(context, &PulseTrackRecorder::onServer, this));
            break;
        case TrackSource::Kind::microphone:
            if (source_.sourceName) {
                // A named microphone needs no query: the wanted set is just that source, applied
                // at once with query_ still null.
                apply({{*source_.sourceName, sourceTarget(*source_.sourceName)}});
            } else {
                query(pa_context_get_server_info(context, &PulseTrackRecorder::onServer, this));
            }
            break;
    }
}

void PulseTrackRecorder::query(pa_operation* operation) {
    if (query_ != nullptr) pa_operation_unref(query_);
    query_ = operation;
    // A null operation means the request could not be sent, which is treated as a lost server.
    if (operation == nullptr) fail(serverLost);
}

// Entered from the final list callback. It applies what was collected, then runs at most one
// deferred reconcile.
void PulseTrackRecorder::finishQuery() {
    pa_operation_unref(query_);
    query_ = nullptr;
    apply(collected_);
    if (reconcileAgain_) {
        reconcileAgain_ = false;
        reconcile();
    }
}

// Called once per sink input, then once with endOfList set, which ends the query.
void PulseTrackRecorder::onSinkInputs(pa_context*, const pa_sink_input_info* info, int endOfList, void* self) {
    auto* recorder = static_cast<PulseTrackRecorder*>(self);
    if (endOfList != 0) {
        recorder->finishQuery();
        return;
    }
    const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    // Compares the process id as decimal text, so processID 4321 matches the property "4321" only.
    if (pid == nullptr || std::to_string(recorder->source_.processID) != pid) return;
    // The key names the sink too: a stream that moves must be recorded from its new sink.
    const std::string key = "sink-input " + std::to_string(info->index) + " on sink " + std::to_string(info->sink);
    // Empty device and a set sinkInput: the stream records that input alone through its sink's
    // monitor, and it ends rather than following a move.
    recorder->collected_[key] = {std::string(), info->index, true};
}

void PulseTrackRecorder::onServer(pa_context* context, const pa_server_info* info, void* self) {
    auto* recorder = static_cast<PulseTrackRecorder*>(self);
    // A microphone track wants the default source. The output branch below needs a second lookup
    // of the default sink by name, and query() swaps in that operation.
    if (recorder->source_.kind == TrackSource::Kind::microphone) {
        if (info != nullptr && info->default_source_name != nullptr) {
            recorder->collected_[info->default_source_name] = sourceTarget(info->default_source_name);
        }
        recorder->finishQuery();
        return;
    }
    // With no default sink, an empty wanted set reaches apply, which then fails the output track.
    if (info == nullptr || info->default_sink_name == nullptr) {
        recorder->finishQuery();
        return;
    }
    recorder->query(
        pa_context_get_sink_info_by_name(context, info->default_sink_name, &PulseTrackRecorder::onDefaultSink, self));
}

void PulseTrackRecorder::onDefaultSink(pa_context*, const pa_sink_info* info, int endOfList, void* self) {
    auto* recorder = static_cast<PulseTrackRecorder*>(self);
    // A sink entry with a monitor name records that monitor. An entry without one waits for the
    // end-of-list call.
    if (endOfList == 0 && info != nullptr && info->monitor_source_name != nullptr) {
        recorder->collected_[info->monitor_source_name] = sourceTarget(info->monitor_source_name);
        return;
    }
    if (endOfList != 0) recorder->finishQuery();
}

// Diffs the wanted keys against members_. For example, when the default sink changes from A to B,
// A's monitor key is no longer wanted, so its member leaves, and B's monitor is attached.
void PulseTrackRecorder::apply(const Wanted& wanted) {
    const bool application = source_.kind == TrackSource::Kind::application;
    for (auto member = members_.begin(); member != members_.end();) {
        const bool stillWanted = wanted.contains(member->first);
        const bool ended = member->second.stream->hasEnded();
        if (stillWanted && !ended) {
            ++member;
            continue;
        }
        // For a single-source track, its source is still wanted while its stream has ended, so the
        // track fails and members stay as they are until stop.
        if (stillWanted && !application) {
            // The one source of this track is there but will not record.
            fail(source_.kind == TrackSource::Kind::microphone ? (started_ ? microphoneInterrupted : microphoneMissing)
                                                               : (started_ ? outputInterrupted : outputMissing));
            return;
        }
        // Only ended keys become spent, so a live stream that was dropped while unwanted can be
        // attached again later. An ended sink-input key is never recorded again.
        if (ended) spent_.insert(member->first);
        handlers_.left(member->second.id);
        member = members_.erase(member);
    }
    for (const auto& [key, target] : wanted) {
        if (!members_.contains(key) && !spent_.contains(key)) attach(key, target);
    }
    applied_ = true;
    // An application with no members is fine because it may play nothing yet. A single-source
    // track without a stream fails.
    if (!application && members_.empty()) {
        fail(source_.kind == TrackSource::Kind::microphone ? (started_ ? microphoneInterrupted : microphoneMissing)
                                                           : (started_ ? outputInterrupted : outputMissing));
    }
    // Wakes start(), which waits for applied_ and then for the streams to settle.
    pa_threaded_mainloop_signal(connection_->loop(), 0);
}

void PulseTrackRecorder::attach(const std::string& key, const PulseRecordStream::Target& target) {
    const bool microphone = source_.kind == TrackSource::Kind::microphone;
    // Until a microphone stream has reported its format, 48000 Hz mono is requested with the
    // device-format flags. For example, once the first ready stream reports 44100 Hz stereo, later
    // streams ask for exactly that with no flags.
    const AudioFormat format = microphone ? microphoneFormat_.value_or(AudioFormat{48000, 1}) : meetingFormat;
    // Ids keep counting up, so a new stream under a reused key gets a fresh id.
    const std::uint64_t id = nextMember_++;
    std::unique_ptr<PulseRecordStream> stream;
    try {
        stream = std::make_unique<PulseRecordStream>(
            *connection_, target, format, microphone && !microphoneFormat_,
            [this, id](AudioFormat streamFormat, std::vector<float> samples, double arrivalTime) {
                handlers_.audio(id, streamFormat, std::move(samples), arrivalTime);
            },
            [this] { onStreamState(); });
    } catch (const MeetingError&) {
        // Counts as a stream that ended at once.
        spent_.insert(key);
        return;
    }
    handlers_.joined(id);
    members_.emplace(key, Member{id, std::move(stream)});
}

void PulseTrackRecorder::onStreamState() {
    // Signals first so that start() rechecks isSettled after any state change.
    pa_threaded_mainloop_signal(connection_->loop(), 0);
    bool ended = false;
    for (const auto& [key, member] : members_) {
        // The first ready microphone stream decides the format for every later one.
        if (member.stream->isReady() && source_.kind == TrackSource::Kind::microphone && !microphoneFormat_) {
            microphoneFormat_ = member.stream->format();
        }
        ended = ended || member.stream->hasEnded();
    }
    // Streams are never destroyed inside their own callbacks: the next turn of the loop decides.
    if (ended) scheduleReconcile();
}

void PulseTrackRecorder::fail(const std::string& reason) {
    // The first failure wins, and nothing is recorded after stop. Before start has succeeded the
    // reason only reaches start(), which throws it.
    if (failure_ || stopped_) return;
    failure_ = reason;
    pa_threaded_mainloop_signal(connection_->loop(), 0);
    if (started_) handlers_.failed(reason);
}

bool PulseTrackRecorder::isSettled() const {
    // Settled means at least one apply has run and every member is ready or ended. No members at
    // all also counts, as for an application that plays nothing yet.
    if (!applied_) return false;
    return std::all_of(members_.begin(), members_.end(), [](const auto& entry) {
        return entry.second.stream->isReady() || entry.second.stream->hasEnded();
    });
}

}  // namespace varnelo
