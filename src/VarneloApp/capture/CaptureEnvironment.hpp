#pragma once

#include "VarneloApp/support/AsyncOperation.hpp"
#include "VarneloApp/support/Executor.hpp"
#include "VarneloApp/support/SerialQueue.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace varnelo {

class PulseConnection;

// What every capture of the app shares: the main executor on which captures are started and
// stopped, the sound server they record from, the audio life-cycle log, and the one control
// queue that makes every blocking sound-server call (connecting, attaching and detaching
// record streams, listing applications), so none of them ever runs on the main thread.
//
// The app makes one for its lifetime; it must outlive every capture made with it, and the
// main executor must outlive it. Destruction waits for a sound-server call in progress.
class CaptureEnvironment {
public:
    using LogSink = std::function<void(std::string_view line)>;
    using ConnectedWork = std::function<void(const std::shared_ptr<PulseConnection>& connection)>;

    // `server` as PulseConnection::connect takes it (empty for the user's server).
    explicit CaptureEnvironment(Executor& main, std::string server = {}, LogSink log = systemLog());
    CaptureEnvironment(const CaptureEnvironment&) = delete;
    CaptureEnvironment& operator=(const CaptureEnvironment&) = delete;

    Executor& main() const { return main_; }
    // One English line of the audio life cycle.
    void log(std::string_view line) const { log_(line); }

    // Runs `work` on the control queue, behind every call queued before, then `done` on the
    // main executor with what `work` threw. What `work` holds is released on the control
    // queue; what `done` holds on the main executor.
    void control(std::function<void()> work, Completion done);
    // The same with a working connection: made on first use, and made again once the last one
    // broke. A connection that cannot be made fails `done` without running `work`.
    void controlConnected(ConnectedWork work, Completion done);

    // The system log: syslog with the ident "local.varnelo.app", every line prefixed with the
    // category "audio-lifecycle".
    static LogSink systemLog();

private:
    struct Link;

    Executor& main_;
    LogSink log_;
    std::shared_ptr<Link> link_;
    // Declared last, so its thread has ended before anything it uses goes away.
    SerialQueue controlQueue_{"local.varnelo.audio-control"};
};

}  // namespace varnelo
