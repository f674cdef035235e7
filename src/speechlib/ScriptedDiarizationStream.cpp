/*
 * Hands out a shared, read-only script's intervals as audio arrives instead of analysing it. push
 * only counts samples, intervals() filters the script by start time against the seconds fed so
 * far, and finish() releases the rest; each call can be scripted to throw an engine error.
 */
#include "speechlib/ScriptedDiarizationStream.hpp"

#include "speechlib/SpeechLibraryError.hpp"

namespace varnelo::speech {

namespace {

constexpr double sampleRate = 16000.0;

}  // namespace

void ScriptedDiarizationStream::push(std::span<const float> samples) {
    const std::int64_t fed = fedSamples_ + static_cast<std::int64_t>(samples.size());
    // The strict comparison uses the total after this push. With a failure after 1.0 s and 10000
    // samples fed, pushing 8000 gives 1.125 s and throws, and the count stays at 10000.
    if (script_->pushFailure && static_cast<double>(fed) / sampleRate > script_->pushFailureAfterSeconds) {
        throw SpeechLibraryError::engine(*script_->pushFailure);
    }
    fedSamples_ = fed;
}

void ScriptedDiarizationStream::finish() {
    if (script_->finishFailure) {
        throw SpeechLibraryError::engine(*script_->finishFailure);
    }
    finished_ = true;
}

const std::vector<SpeakerInterval>& ScriptedDiarizationStream::intervals() const {
    if (script_->queryFailure) {
        throw SpeechLibraryError::engine(*script_->queryFailure);
    }
    const double fedSeconds = static_cast<double>(fedSamples_) / sampleRate;
    // Rebuilt on every call, so a reference returned earlier changes with the next call.
    visible_.clear();
    for (const SpeakerInterval& interval : script_->intervals) {
        // Example: with 0.5 s fed, an interval starting at 0.4 s is shown and one starting at 0.5
        // s is not.
        if (finished_ || interval.startSeconds < fedSeconds) {
            visible_.push_back(interval);
        }
    }
    return visible_;
}

std::int64_t ScriptedDiarizationStream::reportedCount() const {
    const std::int64_t real = static_cast<std::int64_t>(intervals().size());
    // intervals() runs first so its scripted failure still applies; a scripted count then replaces
    // the real size.
    return script_->reportedCount.value_or(real);
}

}  // namespace varnelo::speech
