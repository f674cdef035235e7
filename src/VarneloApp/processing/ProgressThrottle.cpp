/*
 * Decides for each arriving piece whether it is reported, from the time of the last report.
 */
#include "VarneloApp/processing/ProgressThrottle.hpp"

namespace varnelo {

bool ProgressThrottle::shouldReport(Clock::time_point now, bool completesFile) {
    // A gap of exactly `interval_` is still held back; only a longer gap, the first piece or the
    // completing piece passes.
    if (reported_ && now - lastReport_ <= interval_ && !completesFile) return false;
    reported_ = true;
    lastReport_ = now;
    return true;
}

}  // namespace varnelo
