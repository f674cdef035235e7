/*
 * Tests the sound-server connection against a scratch server. A missing server and a server that
 * dies both fail with a German error instead of blocking, and event handlers receive server
 * changes until they are removed.
 */
#include "VarneloApp/capture/PulseConnection.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "VarneloApp/capture/CapturableApplications.hpp"
#include "support/Failures.hpp"
#include "support/SoundServer.hpp"

#include <gtest/gtest.h>

#include <pulse/introspect.h>

namespace varnelo {
namespace {

using test::failureOf;

TEST(PulseConnection, MissingServerFailsInGermanInsteadOfStartingOne) {
    const test::TempDirectory folder;
    const std::string message =
        failureOf<MeetingError>([&] { PulseConnection::connect("unix:" + (folder / "no-server").string()); });
    EXPECT_TRUE(message.starts_with("Der Soundserver ist nicht erreichbar: ")) << message;
}

TEST(PulseConnection, ServerThatDiesMakesWaitingCallsFailInsteadOfHanging) {
    test::SoundServer server;
    auto connection = PulseConnection::connect(server.address());
    // A successful listing shows the connection works before the kill.
    ASSERT_GE(capturableApplications(*connection).size(), 2u);

    server.kill();
    const std::string message = failureOf<MeetingError>([&] { capturableApplications(*connection); });
    EXPECT_TRUE(message.starts_with("Der Soundserver ist nicht erreichbar: ")) << message;
    // isConnected is read while holding the connection's lock.
    const PulseConnection::Lock lock(*connection);
    EXPECT_FALSE(connection->isConnected());
}

TEST(PulseConnection, EventHandlersHearServerChangesUntilRemoved) {
    test::SoundServer server;
    auto connection = PulseConnection::connect(server.address());
    std::mutex mutex;
    std::condition_variable changed;
    int sinkEvents = 0;
    const auto id = connection->addEventHandler([&](pa_subscription_event_type_t type, std::uint32_t) {
        // Events from other facilities are ignored.
        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK) return;
        std::lock_guard guard(mutex);
        ++sinkEvents;
        changed.notify_all();
    });
    // Loading a null sink creates a sink, which the handler must see within ten seconds.
    const std::string module = server.pactl({"load-module", "module-null-sink", "sink_name=extra"});
    {
        std::unique_lock guard(mutex);
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(10), [&] { return sinkEvents > 0; }));
    }
    connection->removeEventHandler(id);
    const int before = sinkEvents;
    // pactl prints the new module's index first, so the text before the first newline is that
    // index.
    server.pactl({"unload-module", module.substr(0, module.find_first_of("\n"))});
    // A round trip through the server delivers any event queued before it.
    capturableApplications(*connection);
    EXPECT_EQ(sinkEvents, before);
}

}  // namespace
}  // namespace varnelo
