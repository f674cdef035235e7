#pragma once

#include "VarneloApp/capture/AudioFormat.hpp"
#include "VarneloApp/capture/PulseRecordStream.hpp"
#include "VarneloApp/capture/TrackSource.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <pulse/introspect.h>
#include <pulse/mainloop-api.h>
#include <pulse/operation.h>

namespace varnelo {

class PulseConnection;

// Keeps the record streams of one track attached while the sound server changes:
// - an application: one stream per sink input of the process, on that sink's monitor; a
//   stream that moves to another sink is recorded there, one that ends leaves the track,
//   a new one joins it;
// - the whole system: the default sink's monitor, following the default sink;
// - a microphone: the named source, or the default source (following the default).
// Audio leaves at once through the handlers, which run on the sound server's thread with the
// connection's lock held and must only hand the data on (post it to the capture queue).
class PulseTrackRecorder {
public:
    struct Handlers {
        // A member stream was created; its audio follows.
        std::function<void(std::uint64_t member)> joined;
        // Interleaved float frames of a member, in `format`, with the arrival time (host
        // seconds) of the last frame.
        std::function<void(std::uint64_t member, AudioFormat format, std::vector<float> samples, double arrivalTime)>
            audio;
        // A member stream has ended.
        std::function<void(std::uint64_t member)> left;
        // The track cannot go on (German reason); nothing more is recorded.
        std::function<void(std::string reason)> failed;
    };

    // Meeting tracks (application, whole system) are recorded in this format; a microphone
    // keeps the rate and channel count of its source.
    static constexpr AudioFormat meetingFormat{48000, 2};

    PulseTrackRecorder(std::shared_ptr<PulseConnection> connection, TrackSource source, Handlers handlers);
    ~PulseTrackRecorder();
    PulseTrackRecorder(const PulseTrackRecorder&) = delete;
    PulseTrackRecorder& operator=(const PulseTrackRecorder&) = delete;

    // Attaches the track's streams and returns once they run (an application that plays
    // nothing yet has none). Blocks on the sound server: call it off the main thread, once
    // per recorder. Fails with MeetingError::invalidData and a German message; the recorder
    // is stopped then.
    void start();
    // Detaches everything; no handler runs once it has returned. Blocks like `start`.
    void stop();

private:
    struct Member {
        std::uint64_t id;
        std::unique_ptr<PulseRecordStream> stream;
    };
    // The streams the track should have, by a key that changes when a stream must be remade.
    using Wanted = std::map<std::string, PulseRecordStream::Target>;

    void scheduleReconcile();
    void reconcile();
    void apply(const Wanted& wanted);
    void attach(const std::string& key, const PulseRecordStream::Target& target);
    void onStreamState();
    void fail(const std::string& reason);
    void query(pa_operation* operation);
    void finishQuery();
    bool isSettled() const;

    static void onSinkInputs(pa_context* context, const pa_sink_input_info* info, int endOfList, void* self);
    static void onServer(pa_context* context, const pa_server_info* info, void* self);
    static void onDefaultSink(pa_context* context, const pa_sink_info* info, int endOfList, void* self);

    std::shared_ptr<PulseConnection> connection_;
    TrackSource source_;
    Handlers handlers_;

    // Everything below belongs to the sound server's thread (or holds its lock).
    std::optional<std::uint64_t> eventHandler_;
    pa_defer_event* reconcileEvent_ = nullptr;
    pa_operation* query_ = nullptr;
    bool reconcileAgain_ = false;
    Wanted collected_;
    std::map<std::string, Member> members_;
    // Keys whose stream ended by itself; they are not attached again.
    std::set<std::string> spent_;
    std::uint64_t nextMember_ = 1;
    std::optional<AudioFormat> microphoneFormat_;
    bool applied_ = false;
    bool started_ = false;
    bool stopped_ = false;
    std::optional<std::string> failure_;
};

}  // namespace varnelo
