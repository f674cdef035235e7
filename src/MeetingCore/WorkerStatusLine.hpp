#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace varnelo {

// One state change of a worker, sent to the app as one line of JSON on standard output:
// {"version":…,"state":…,"message":…} and a line feed. The key "message" is present only with a
// message. The speech worker writes the version as the number 1, the summary worker as the
// string "1"; the app accepts either.
struct WorkerStatusLine {
    enum class VersionForm { number, text };
    static constexpr std::size_t maximumMessageCharacters = 1000;

    VersionForm versionForm = VersionForm::number;
    std::string state;
    std::optional<std::string> message;

    // The compact JSON object and one line feed. The message keeps its first 1000 characters
    // (user-perceived characters, not bytes); ill-formed UTF-8 in it or in the state becomes
    // U+FFFD, so a failure whose text carries stray bytes still reaches the app.
    std::string encoded() const;

    // Writes the line to the descriptor in a single write, so it leaves the process at once and
    // never interleaves with another line. A line that cannot be written is dropped silently.
    void send(int descriptor) const;
};

}  // namespace varnelo
