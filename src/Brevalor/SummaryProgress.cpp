#include "Brevalor/SummaryProgress.hpp"

#include "MeetingCore/WorkerStatusLine.hpp"

#include <unistd.h>

namespace varnelo::SummaryProgress {

void send(std::string_view state, const std::optional<std::string>& message) noexcept {
    // A line that cannot be made is dropped like one that cannot be written: the run goes on,
    // and a failure being reported still ends with its exit status.
    try {
        WorkerStatusLine{WorkerStatusLine::VersionForm::text, std::string(state), message}.send(STDOUT_FILENO);
    } catch (...) {
    }
}

}  // namespace varnelo::SummaryProgress
