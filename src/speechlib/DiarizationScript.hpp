#pragma once

#include "speechlib/SpeakerInterval.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varnelo::speech {

class ModelFile;

// What a scripted diarizer (`kind=diar-script`) answers instead of listening. Lines:
//   segment=<start s> <end s> <speaker>  an interval, reported once the stream's audio has
//                                        passed its start, and in any case after finish
//   report-count=<n>                     the interval count every query reports, whatever
//                                        the stream holds (the entries copied stay the real ones)
//   fail-open=<message>                  opening a stream fails
//   no-stream=1                          opening a stream succeeds without a stream
//   fail-push=<message>                  a push fails once the stream's audio would pass
//   fail-push-after=<seconds>            this many seconds (default 0)
//   fail-finish=<message>                finishing a stream fails
//   fail-segments=<message>              every interval query fails
struct DiarizationScript {
    std::vector<SpeakerInterval> intervals;
    std::optional<std::int64_t> reportedCount;
    std::optional<std::string> openFailure;
    bool noStream = false;
    std::optional<std::string> pushFailure;
    double pushFailureAfterSeconds = 0;
    std::optional<std::string> finishFailure;
    std::optional<std::string> queryFailure;

    static DiarizationScript from(const ModelFile& file);
};

}  // namespace varnelo::speech
