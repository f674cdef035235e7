#include "Vocatrix/JobTimings.hpp"

#include <cmath>
#include <cstdlib>
#include <string>

namespace varnelo {

namespace {

double positiveSetting(const char* variable, double standard) {
    const char* text = std::getenv(variable);
    if (text == nullptr || *text == '\0') return standard;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // The whole text must be a finite positive number: "30s", "0" or "-5" all leave the default.
    if (*end != '\0' || !std::isfinite(value) || value <= 0) return standard;
    return value;
}

}  // namespace

JobTimings JobTimings::fromEnvironment() {
    return {positiveSetting("VARNELO_WORKER_LEASE_SECONDS", standardLeaseSeconds),
            positiveSetting("VARNELO_WORKER_HEARTBEAT_SECONDS", standardHeartbeatSeconds)};
}

}  // namespace varnelo
