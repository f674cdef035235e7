/*
 * Keeps the one sound-server connection behind the control queue and makes it again when it
 * breaks. `control` runs work there and reports to the main executor through runOn.
 * `controlConnected` wraps the work so that it first asks the shared `Link` for a live connection.
 * Each queued task captures the link by shared pointer, so the link lives as long as the work that
 * uses it.
 */
#include "VarneloApp/capture/CaptureEnvironment.hpp"

#include "VarneloApp/capture/PulseConnection.hpp"
#include "VarneloApp/support/RunOn.hpp"

#include <syslog.h>

#include <utility>

namespace varnelo {

// The connection to the sound server; touched on the control queue only.
struct CaptureEnvironment::Link {
    std::string server;
    std::shared_ptr<PulseConnection> connection;

    const std::shared_ptr<PulseConnection>& connected() {
        // A connection that reports itself disconnected is dropped before reuse, so work never
        // receives a dead one and the next line connects afresh.
        if (connection && !isConnected(*connection)) connection.reset();
        if (!connection) connection = PulseConnection::connect(server);
        return connection;
    }

    static bool isConnected(const PulseConnection& connection) {
        // The connected state is read only while holding the connection's lock.
        const PulseConnection::Lock lock(connection);
        return connection.isConnected();
    }
};

CaptureEnvironment::CaptureEnvironment(Executor& main, std::string server, LogSink log)
    : main_(main), log_(std::move(log)), link_(std::make_shared<Link>(Link{std::move(server), nullptr})) {}

void CaptureEnvironment::control(std::function<void()> work, Completion done) {
    runOn(controlQueue_, main_, std::move(work), std::move(done));
}

void CaptureEnvironment::controlConnected(ConnectedWork work, Completion done) {
    control([link = link_, work = std::move(work)] { work(link->connected()); }, std::move(done));
}

CaptureEnvironment::LogSink CaptureEnvironment::systemLog() {
    return [](std::string_view line) {
        // The static initializer runs openlog once per process, on the first line logged, and
        // never again.
        static const bool opened = [] {
            ::openlog("local.varnelo.app", LOG_PID, LOG_USER);
            return true;
        }();
        static_cast<void>(opened);
        ::syslog(LOG_NOTICE, "audio-lifecycle: %.*s", static_cast<int>(line.size()), line.data());
    };
}

}  // namespace varnelo
