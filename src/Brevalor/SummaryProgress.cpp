#include "Brevalor/SummaryProgress.hpp"

#include "MeetingCore/WorkerStatusLine.hpp"

#include <unistd.h>

namespace varnelo::SummaryProgress {

void send(std::string_view state, const std::optional<std::string>& message) {
    WorkerStatusLine{WorkerStatusLine::VersionForm::text, std::string(state), message}.send(STDOUT_FILENO);
}

}  // namespace varnelo::SummaryProgress
