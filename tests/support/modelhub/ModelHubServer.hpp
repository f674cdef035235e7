#pragma once

#include "MeetingCore/Bytes.hpp"
#include "support/modelhub/TestCertificate.hpp"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnelo::test {

// An HTTPS server on 127.0.0.1 (a free port) that serves files by path the way the model hub
// does, honouring "Range: bytes=N-" with 206 and a Content-Range (416 past the end), or
// answers with a chosen fault. Each connection carries one request. A path under "/mirror"
// serves the same file, so a redirect can move to another host name ("localhost").
class ModelHubServer {
public:
    enum class Fault {
        none,
        ignoreRange,        // 200 with the whole file, whatever was asked
        wrongContentRange,  // 206 whose Content-Range has "*" as its total
        cutOffHalfway,      // announces the full length, sends half, drops the connection
        shortBody,          // no length, half of the file, then a clean end
        overLongBody,       // no length (chunked), one byte more than the file
        wrongLength,        // announces one byte more than the rest of the file
        redirectToHttp,     // 302 to the same path over plain http
        redirectToOtherHost,  // 302 to "https://localhost:<port>/mirror<path>"
        notFound,           // 404
        stall,              // announces the full length, sends half, then nothing until released
        slow,               // the right answer, in pieces of 16 KiB with pauses of 20 ms
    };

    struct Request {
        std::string host;
        std::string path;
        std::optional<std::string> range;
        std::optional<std::string> acceptEncoding;
    };

    // Makes its certificate in `folder` and starts listening.
    explicit ModelHubServer(const std::filesystem::path& folder);
    // Releases stalled answers and stops.
    ~ModelHubServer();
    ModelHubServer(const ModelHubServer&) = delete;
    ModelHubServer& operator=(const ModelHubServer&) = delete;

    void serve(const std::string& path, Bytes content);
    // The fault of every later answer for the path.
    void setFault(const std::string& path, Fault fault);

    std::string host() const { return "127.0.0.1"; }
    int port() const;
    // "https://127.0.0.1:<port>" + path.
    std::string address(const std::string& path) const;
    const std::filesystem::path& certificateAuthorities() const { return certificate_.certificate(); }

    // Every request so far, in order of arrival.
    std::vector<Request> requests() const;
    std::size_t requestCount() const { return requests().size(); }

private:
    struct Inside;

    TestCertificate certificate_;
    std::unique_ptr<Inside> inside_;
};

}  // namespace varnelo::test
