#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace varnelo {

// Cuts what a worker writes on its standard output into lines, whatever pieces the pipe
// delivers them in. Neither a line nor an unterminated rest may grow without bound: a line
// longer than `maximumLineBytes` is skipped, and a rest without a line feed that exceeds the
// limit is discarded at once, so a worker that writes megabytes without a line feed costs
// the app at most this much memory.
class StatusLineBuffer {
public:
    static constexpr std::size_t maximumLineBytes = 8192;
    using LineHandler = std::function<void(std::string_view line)>;

    // Appends `data` and hands every line it completes to `line` (without its line feed), in
    // order; lines over the limit are not handed over.
    void append(std::string_view data, const LineHandler& line);

private:
    std::string buffer_;
};

}  // namespace varnelo
