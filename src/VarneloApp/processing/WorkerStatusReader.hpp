#pragma once

#include "MeetingCore/FileDescriptor.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varnelo {

// The app's side of a worker's standard output: one JSON object per line,
// {"version": 1 or "1", "state": <word>, "message": <text, optional>}. Lines that are not such
// an object, carry another version or no text state, or exceed 8192 bytes are skipped; a
// message that is not text counts as absent. Nothing a worker writes can make the reader hold
// more than a few lines' worth of memory.
class WorkerStatusReader {
public:
    struct Line {
        std::string state;
        std::optional<std::string> message;
        bool operator==(const Line&) const = default;
    };
    // Called once per accepted line, in order, on the reading thread.
    using Receive = std::function<void(Line line)>;

    explicit WorkerStatusReader(Receive receive) : receive_(std::move(receive)) {}

    // Reads `output` until its end (blocking), hands over every accepted line and closes it.
    // Bytes after the last line feed are dropped; a read error counts as the end.
    void read(FileDescriptor output) const;

    // The state and message of one line (without its line feed); no value for a line to skip.
    static std::optional<Line> parse(std::string_view line);

private:
    Receive receive_;
};

}  // namespace varnelo
