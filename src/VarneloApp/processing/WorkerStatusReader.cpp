/*
 * Reads a worker's standard output in chunks of up to 4096 bytes, lets StatusLineBuffer cut it
 * into lines and passes each line that parse accepts to the receive callback on the calling
 * thread. parse requires a JSON object with an accepted version and a text state, and copies the
 * message only when it is text.
 */
#include "VarneloApp/processing/WorkerStatusReader.hpp"

#include "VarneloApp/processing/StatusLineBuffer.hpp"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <array>
#include <cerrno>

namespace varnelo {
namespace {

bool isProtocolVersion(const nlohmann::json& version) {
    // Accepts the number 1 (so also 1.0) or the string "1"; a boolean or any other type fails the
    // type checks.
    return (version.is_number() && version == 1) || (version.is_string() && version == "1");
}

}  // namespace

void WorkerStatusReader::read(FileDescriptor output) const {
    StatusLineBuffer lines;
    std::array<char, 4096> chunk{};
    for (;;) {
        const ssize_t count = ::read(output.get(), chunk.data(), chunk.size());
        // An interrupted read is retried; zero bytes (the end of the output) or any other error
        // ends the loop.
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        lines.append(std::string_view(chunk.data(), static_cast<std::size_t>(count)), [&](std::string_view text) {
            if (std::optional<Line> line = parse(text)) receive_(std::move(*line));
        });
    }
    output.close();
}

std::optional<WorkerStatusReader::Line> WorkerStatusReader::parse(std::string_view line) {
    // The buffer's limit is checked again so that parse, called on its own, also rejects long
    // lines.
    if (line.size() > StatusLineBuffer::maximumLineBytes) return std::nullopt;
    // With exceptions disabled, invalid JSON yields a discarded value, which is no object and so
    // is skipped.
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    if (!object.is_object()) return std::nullopt;
    const auto version = object.find("version");
    const auto state = object.find("state");
    if (version == object.end() || !isProtocolVersion(*version)) return std::nullopt;
    if (state == object.end() || !state->is_string()) return std::nullopt;
    const auto message = object.find("message");
    Line parsed{state->get<std::string>(), std::nullopt};
    if (message != object.end() && message->is_string()) parsed.message = message->get<std::string>();
    return parsed;
}

}  // namespace varnelo
