/*
 * Tests ModelFileDownload, which fetches one model from a local test hub into a partial file,
 * reports byte counts through a callback and stops on a cancellation token. DownloadFixture builds
 * the hub, picks its summary model and records every progress report. The tests check that a
 * resume sends a byte Range and keeps the existing bytes only when the answer continues the file,
 * that the partial file is mode 0600 and the socket close-on-exec, and that an untrusted
 * certificate fails before any request or file. They also check that cancelling ends even a
 * stalled transfer while keeping the bytes already written.
 */
#include "VarneloApp/processing/ModelFileDownload.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "VarneloApp/processing/NetworkError.hpp"
#include "VarneloApp/support/CancellationError.hpp"
#include "VarneloApp/support/CancellationSource.hpp"
#include "support/Failures.hpp"
#include "support/ScopedUmask.hpp"
#include "support/modelhub/SmallModelHub.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace varnelo {
namespace {

using Fault = test::ModelHubServer::Fault;

struct DownloadFixture {
    test::SmallModelHub hub;
    InstallableModel model = hub.model("summary");
    // The partial path is built from the hub's folder; the tests read it back to compare with the
    // hub's content.
    std::filesystem::path partial = hub.folder() / "summary.partial";
    // Each byte count handed to the progress callback, in order; tests look at the first and the
    // last.
    std::vector<std::int64_t> reports;

    // Takes the settings as a parameter so a test can change one of them, such as the certificate
    // authorities.
    ModelFileDownload download(const ModelHubSettings& settings) {
        return ModelFileDownload(model, partial, settings, [this](std::int64_t bytes) { reports.push_back(bytes); });
    }
    ModelFileDownload download() { return download(hub.settings()); }
};

TEST(ModelFileDownload, ResumesOnlyWhereTheAnswerProvablyContinuesTheFile) {
    struct Case {
        const char* name;
        // What the partial file holds before the transfer: none, the file's first 1000 bytes,
        // or 1000 bytes of something else.
        enum class Partial { none, prefix, garbage } partial;
        // How the test server misbehaves when asked for the summary path.
        Fault fault;
        // The Range header every request must carry, or none when nullopt.
        std::optional<std::string> range;
        // The first progress report: 1000 when the kept prefix counts as done, 0 when the file is
        // written from the start.
        std::int64_t firstReport;
        // The expected start of each request's Host header, one per request, in the order sent.
        std::vector<std::string> hosts;
    };
    const std::vector<Case> cases{
        {"fresh", Case::Partial::none, Fault::none, std::nullopt, 0, {"127.0.0.1"}},
        {"resumed", Case::Partial::prefix, Fault::none, "bytes=1000-", 1000, {"127.0.0.1"}},
        // A whole file instead of the tail is written again from its first byte.
        {"the server ignores the range", Case::Partial::garbage, Fault::ignoreRange, "bytes=1000-", 0, {"127.0.0.1"}},
        // A redirect to another https host is followed, asking for the same range again.
        {"redirected to another host", Case::Partial::prefix, Fault::redirectToOtherHost, "bytes=1000-", 1000,
         {"127.0.0.1", "localhost"}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        DownloadFixture fixture;
        const Bytes& content = fixture.hub.content("summary");
        if (item.partial == Case::Partial::prefix) DurableFiles::writeNewFile(fixture.partial, test::firstBytes(content, 1000));
        // These 1000 bytes are not the file's start; paired with ignoreRange, the full answer must
        // overwrite them from byte 0 instead of being appended.
        if (item.partial == Case::Partial::garbage) DurableFiles::writeNewFile(fixture.partial, Bytes(1000, 0xAB));
        fixture.hub.server().setFault(fixture.hub.path("summary"), item.fault);

        // Runs with a default token, which the test never cancels.
        fixture.download().run({});

        // Whether fresh, resumed, restarted or redirected, the partial file ends equal to the
        // hub's content.
        EXPECT_EQ(DurableFiles::readFile(fixture.partial), content);
        ASSERT_FALSE(fixture.reports.empty());
        EXPECT_EQ(fixture.reports.front(), item.firstReport);
        // The last report equals the catalog size, so progress reaches the full file.
        EXPECT_EQ(fixture.reports.back(), fixture.model.size);
        const auto requests = fixture.hub.server().requests();
        ASSERT_EQ(requests.size(), item.hosts.size());
        for (std::size_t index = 0; index < requests.size(); ++index) {
            // Compared by prefix because the Host header can carry a port after the name.
            EXPECT_TRUE(requests[index].host.starts_with(item.hosts[index])) << requests[index].host;
            EXPECT_EQ(requests[index].range, item.range);
            // Identity encoding keeps the received bytes equal to the file's bytes, so Range
            // offsets line up with the partial file.
            EXPECT_EQ(requests[index].acceptEncoding, "identity");
        }
    }
}

// The descriptors of this process's connections to `port`.
std::vector<int> connectionsTo(int port) {
    std::vector<int> descriptors;
    // Each entry in /proc/self/fd is named by a descriptor number, which stoi turns back into the
    // descriptor.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int descriptor = std::stoi(entry.path().filename().string());
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        // getpeername succeeds only for connected sockets; other descriptors fail and are skipped,
        // and the family and port checks keep only IPv4 connections to the given port.
        if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET &&
            ntohs(peer.sin_port) == port) {
            descriptors.push_back(descriptor);
        }
    }
    return descriptors;
}

TEST(ModelFileDownload, NeitherThePartialFileNorTheConnectionIsOpenToOthers) {
    // With umask 0, a mode of 0600 can only come from the download itself.
    const test::ScopedUmask umask(0);
    DownloadFixture fixture;
    // The descriptor flags of the connections while the transfer runs.
    std::optional<std::vector<int>> flags;
    ModelFileDownload download(fixture.model, fixture.partial, fixture.hub.settings(), [&](std::int64_t) {
        // Samples only at the first report, while the connection is still open.
        if (flags) return;
        flags.emplace();
        // F_GETFD returns the descriptor flags; the expectation below needs exactly one connection
        // whose flags are just FD_CLOEXEC.
        for (const int connection : connectionsTo(fixture.hub.server().port())) flags->push_back(::fcntl(connection, F_GETFD));
    });
    download.run({});
    struct stat status {};
    ASSERT_EQ(::stat(fixture.partial.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // A program started meanwhile does not inherit the connection.
    EXPECT_EQ(flags, std::vector<int>{FD_CLOEXEC});
}

TEST(ModelFileDownload, ACertificateThatIsNotTrustedIsRefusedBeforeAnythingIsWritten) {
    DownloadFixture fixture;
    ModelHubSettings settings = fixture.hub.settings();
    // The system's authorities do not know the test hub's certificate.
    settings.certificateAuthorities.reset();
    // The untrusted certificate surfaces as a NetworkError carrying the German SSL failure text.
    EXPECT_EQ(test::failureOf<NetworkError>([&] { fixture.download(settings).run({}); }),
              "Ein SSL-Fehler ist aufgetreten. Eine sichere Verbindung zum Server kann nicht hergestellt werden.");
    // The TLS failure comes before any file is created and before a request reaches the server.
    EXPECT_FALSE(std::filesystem::exists(fixture.partial));
    EXPECT_EQ(fixture.hub.server().requestCount(), 0u);
}

TEST(ModelFileDownload, ACancelledCallerOpensNoConnection) {
    DownloadFixture fixture;
    const CancellationSource cancellation;
    // Cancelled before run starts, so run must throw before connecting.
    cancellation.cancel();
    EXPECT_THROW(fixture.download().run(cancellation.token()), CancellationError);
    EXPECT_EQ(fixture.hub.server().requestCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(fixture.partial));
}

TEST(ModelFileDownload, CancellingEndsEvenAStalledTransferAtOnceAndKeepsTheBytesWritten) {
    for (const Fault fault : {Fault::slow, Fault::stall}) {
        SCOPED_TRACE(static_cast<int>(fault));
        DownloadFixture fixture;
        fixture.hub.server().setFault(fixture.hub.path("summary"), fault);
        // Only the cancellation can end the stalled transfer within the test's lifetime.
        const ModelHubSettings settings = fixture.hub.settings(std::chrono::seconds(600));
        const CancellationSource cancellation;
        std::mutex mutex;
        std::condition_variable arrived;
        std::int64_t received = 0;
        // Stores the latest count under the mutex and wakes the canceller.
        ModelFileDownload download(fixture.model, fixture.partial, settings, [&](std::int64_t bytes) {
            const std::lock_guard lock(mutex);
            received = bytes;
            arrived.notify_all();
        });
        std::thread canceller([&] {
            std::unique_lock lock(mutex);
            // Waits until bytes have arrived, so the cancellation lands mid-transfer rather than
            // before the connection.
            arrived.wait(lock, [&] { return received > 0; });
            cancellation.cancel();
        });
        EXPECT_THROW(download.run(cancellation.token()), CancellationError);
        // Joined after run has thrown, so the canceller thread is no longer running when the file
        // is read.
        canceller.join();
        const Bytes kept = DurableFiles::readFile(fixture.partial);
        // The file keeps at least what was reported and less than the whole model, and what it
        // keeps is an exact prefix of the content.
        EXPECT_GE(static_cast<std::int64_t>(kept.size()), received);
        EXPECT_LT(static_cast<std::int64_t>(kept.size()), fixture.model.size);
        EXPECT_EQ(kept, test::firstBytes(fixture.hub.content("summary"), kept.size()));
    }
}

}  // namespace
}  // namespace varnelo
