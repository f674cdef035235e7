/*
 * Runs an HTTPS server on loopback, on its own thread, that hands out byte contents per path and
 * can be told to misbehave per path. This lets download code meet redirects, bad ranges, wrong
 * lengths and stalls. `serve` and `setFault` fill maps under one mutex. Each GET is recorded, then
 * `answer` chooses the status and headers and leaves the body to `send`, which writes in pieces
 * and applies the fault. The destructor sets `stopping` and wakes every slow or stalled body
 * before stopping the server, so the join does not wait on them.
 */
#include "support/modelhub/ModelHubServer.hpp"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace varnelo::test {
namespace {

using Fault = ModelHubServer::Fault;
using FileContent = std::shared_ptr<const Bytes>;

// Paths under this prefix serve the same files as without it; the other-host redirect points here.
constexpr std::string_view mirrorPrefix = "/mirror";
// Bodies leave in 64 KiB pieces. The slow fault uses 16 KiB pieces with a 20 ms pause after each,
// so 1 MiB takes 64 pauses, over a second.
constexpr std::size_t pieceBytes = 65536;
constexpr std::size_t slowPieceBytes = 16384;
constexpr auto slowPause = std::chrono::milliseconds(20);
// A stalled answer gives up by itself at the latest after this, so no test can hang on it.
constexpr auto longestStall = std::chrono::seconds(60);

std::optional<std::string> headerOf(const httplib::Request& request, const char* name) {
    if (!request.has_header(name)) return std::nullopt;
    return request.get_header_value(name);
}

// The start of "bytes=N-"; no value without a Range header.
std::optional<std::size_t> rangeStart(const httplib::Request& request) {
    const auto range = headerOf(request, "Range");
    // Only the open-ended "bytes=N-" form is read; "bytes=0-99" gives no value, so the whole file
    // is sent with 200.
    if (!range || !range->starts_with("bytes=") || !range->ends_with("-")) return std::nullopt;
    // The substring drops "bytes=" and the trailing "-": "bytes=100-" gives "100".
    return static_cast<std::size_t>(std::stoull(range->substr(6, range->size() - 7)));
}

}  // namespace

struct ModelHubServer::Inside {
    Inside(const TestCertificate& certificate)
        : server(certificate.certificate().c_str(), certificate.key().c_str()) {}

    // What one answer sends after its headers.
    struct Body {
        FileContent file;
        std::size_t offset = 0;
        std::size_t count = 0;
        Fault fault = Fault::none;
    };

    void answer(const httplib::Request& request, httplib::Response& response);
    void record(const httplib::Request& request);
    bool redirected(std::string_view path, bool mirrored, Fault fault, httplib::Response& response) const;
    bool send(const Body& body, httplib::DataSink& sink);
    bool stallUntilReleased();

    httplib::SSLServer server;
    std::thread thread;
    // Set when the listen loop returns, so the constructor stops waiting even if the loop never
    // ran.
    std::atomic<bool> listenEnded = false;
    int port = 0;
    // Guards `files`, `faults`, `requests` and `stopping`; it is also the lock that `released`
    // waits with.
    mutable std::mutex mutex;
    std::condition_variable released;
    bool stopping = false;
    std::map<std::string, FileContent> files;
    std::map<std::string, Fault> faults;
    std::vector<Request> requests;
};

void ModelHubServer::Inside::record(const httplib::Request& request) {
    const std::lock_guard lock(mutex);
    // Recorded before anything else, so refused and redirected requests appear too.
    requests.push_back({request.get_header_value("Host"), request.path, headerOf(request, "Range"),
                        headerOf(request, "Accept-Encoding")});
}

bool ModelHubServer::Inside::redirected(std::string_view path, bool mirrored, Fault fault, httplib::Response& response) const {
    // Points to plain http on the same port, where only TLS is spoken.
    if (fault == Fault::redirectToHttp) {
        response.status = 302;
        response.set_header("Location", "http://127.0.0.1:" + std::to_string(port) + std::string(path));
        return true;
    }
    // `!mirrored` makes the redirect happen once; the follow-up under the mirror prefix is served
    // normally.
    if (fault == Fault::redirectToOtherHost && !mirrored) {
        response.status = 302;
        response.set_header("Location",
                            "https://localhost:" + std::to_string(port) + std::string(mirrorPrefix) + std::string(path));
        return true;
    }
    return false;
}

void ModelHubServer::Inside::answer(const httplib::Request& request, httplib::Response& response) {
    record(request);
    const bool mirrored = request.path.starts_with(std::string(mirrorPrefix) + "/");
    // "/mirror/a.bin" is looked up as "/a.bin"; "/mirrorx" is not mirrored because the test
    // includes the slash.
    const std::string path = mirrored ? request.path.substr(mirrorPrefix.size()) : request.path;
    Body body;
    {
        const std::lock_guard lock(mutex);
        const auto file = files.find(path);
        if (file != files.end()) body.file = file->second;
        const auto fault = faults.find(path);
        if (fault != faults.end()) body.fault = fault->second;
    }
    // A fault set for a path without content still gives 404.
    if (!body.file || body.fault == Fault::notFound) {
        // No body: cpp-httplib would cut a body of its own to the requested range.
        response.status = 404;
        return;
    }
    if (redirected(path, mirrored, body.fault, response)) return;
    const std::size_t size = body.file->size();
    // With ignoreRange the request is treated as having no Range, so the whole file goes out with
    // 200.
    const std::optional<std::size_t> start = body.fault == Fault::ignoreRange ? std::nullopt : rangeStart(request);
    if (start && *start >= size) {
        // cpp-httplib would answer this on its own with a wrong range; the hub answers 416.
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    body.offset = start.value_or(0);
    // Example: for a 100-byte file starting at 40, the offset is 40, the count 60 and the header
    // "bytes 40-99/100".
    body.count = size - body.offset;
    const std::string total = body.fault == Fault::wrongContentRange ? "*" : std::to_string(size);
    // wrongContentRange forces 206 even without a Range header, with "*" as the total.
    response.status = start || body.fault == Fault::wrongContentRange ? 206 : 200;
    if (response.status == 206) {
        response.set_header("Content-Range",
                            "bytes " + std::to_string(body.offset) + "-" + std::to_string(size - 1) + "/" + total);
    }
    // shortBody and overLongBody announce no length, so the client can only find the end when the
    // connection closes.
    if (body.fault != Fault::shortBody && body.fault != Fault::overLongBody) {
        // wrongLength announces one byte more than is sent.
        response.set_header("Content-Length", std::to_string(body.count + (body.fault == Fault::wrongLength ? 1 : 0)));
    }
    // Without a length of its own, cpp-httplib leaves the Range header of the request alone and
    // sends exactly what the provider writes.
    const auto provider = [this, body](std::size_t, httplib::DataSink& sink) { return send(body, sink); };
    if (body.fault == Fault::overLongBody) {
        // A chunked provider sends the extra byte without a declared length to contradict it.
        response.set_chunked_content_provider("application/octet-stream", provider);
    } else {
        response.set_content_provider("application/octet-stream", provider);
    }
}

bool ModelHubServer::Inside::send(const Body& body, httplib::DataSink& sink) {
    // These faults send only half: a 60-byte count sends 30.
    const bool halfOnly = body.fault == Fault::cutOffHalfway || body.fault == Fault::shortBody || body.fault == Fault::stall;
    const std::size_t count = halfOnly ? body.count / 2 : body.count;
    const std::size_t piece = body.fault == Fault::slow ? slowPieceBytes : pieceBytes;
    const char* data = reinterpret_cast<const char*>(body.file->data()) + body.offset;
    for (std::size_t sent = 0; sent < count; sent += piece) {
        // A failed write means the client has gone, so the body stops.
        if (!sink.write(data + sent, std::min(piece, count - sent))) return false;
        if (body.fault == Fault::slow) {
            std::unique_lock lock(mutex);
            // The predicate form returns true only once `stopping` is set, ending the body at
            // shutdown; otherwise it is just a 20 ms pause.
            if (released.wait_for(lock, slowPause, [&] { return stopping; })) return false;
        }
    }
    if (body.fault == Fault::overLongBody && !sink.write("x", 1)) return false;
    // Returning false without `done` ends the answer before the announced length.
    if (body.fault == Fault::cutOffHalfway) return false;
    if (body.fault == Fault::stall) return stallUntilReleased();
    sink.done();
    return true;
}

bool ModelHubServer::Inside::stallUntilReleased() {
    std::unique_lock lock(mutex);
    // Returns false either at shutdown or after the longest stall has passed.
    released.wait_for(lock, longestStall, [&] { return stopping; });
    return false;
}

ModelHubServer::ModelHubServer(const std::filesystem::path& folder)
    : certificate_(folder), inside_(std::make_unique<Inside>(certificate_)) {
    // is_valid is false when the certificate or key cannot be loaded.
    if (!inside_->server.is_valid()) throw std::runtime_error("the test hub cannot use its certificate");
    // One request per connection: an answer without a length ends when its connection does.
    inside_->server.set_keep_alive_max_count(1);
    // Headers and body leave at once instead of waiting for the client's delayed acknowledgement.
    inside_->server.set_tcp_nodelay(true);
    inside_->server.Get(".*", [inside = inside_.get()](const httplib::Request& request, httplib::Response& response) {
        inside->answer(request, response);
    });
    // A free port on loopback is picked; zero or less means no port was bound.
    inside_->port = inside_->server.bind_to_any_port("127.0.0.1");
    if (inside_->port <= 0) throw std::runtime_error("the test hub cannot listen on loopback");
    inside_->thread = std::thread([inside = inside_.get()] {
        inside->server.listen_after_bind();
        inside->listenEnded = true;
    });
    // The server ignores a stop that comes before its loop runs, so a test that ends at once
    // would wait in the destructor for ever.
    while (!inside_->server.is_running() && !inside_->listenEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

ModelHubServer::~ModelHubServer() {
    {
        const std::lock_guard lock(inside_->mutex);
        // Set under the mutex so the waiting predicates in `send` and `stallUntilReleased` see it.
        inside_->stopping = true;
    }
    // Slow and stalled bodies are woken before `stop`, so their handler threads can finish and the
    // join can return.
    inside_->released.notify_all();
    inside_->server.stop();
    inside_->thread.join();
}

void ModelHubServer::serve(const std::string& path, Bytes content) {
    const std::lock_guard lock(inside_->mutex);
    // Answers already in progress keep the old content, because they hold their own shared
    // pointer.
    inside_->files[path] = std::make_shared<const Bytes>(std::move(content));
}

void ModelHubServer::setFault(const std::string& path, Fault fault) {
    const std::lock_guard lock(inside_->mutex);
    inside_->faults[path] = fault;
}

int ModelHubServer::port() const {
    return inside_->port;
}

std::string ModelHubServer::address(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port()) + path;
}

std::vector<ModelHubServer::Request> ModelHubServer::requests() const {
    const std::lock_guard lock(inside_->mutex);
    // Returns a copy taken under the lock, so the caller reads it while the server goes on
    // recording.
    return inside_->requests;
}

}  // namespace varnelo::test
