#pragma once

#include <nlohmann/json.hpp>

namespace varnelo::speech {

// The test hook NEMO_STANDIN_TRACE=<file>: one JSON object per line for every create,
// recognition, destroy and diarization stream call, appended so that several processes and
// threads can share one file. Without the variable nothing is written or even built.
class Trace {
public:
    // `build` makes the line; it runs only while tracing is on. Never fails the call being
    // traced: a line that cannot be built or written is dropped.
    template <typename Build>
    static void record(Build&& build) noexcept {
        if (!enabled()) {
            return;
        }
        try {
            append(build());
        } catch (...) {
            // dropped, as promised above
        }
    }

private:
    static bool enabled() noexcept;
    static void append(const nlohmann::json& line);
};

}  // namespace varnelo::speech
