/*
 * Derives readiness and byte progress of the model set-up from the model list, the set of
 * completed ids and the last progress event, recomputing each value on every call.
 */
#include "VarneloApp/processing/ModelSetupState.hpp"

#include <algorithm>

namespace varnelo {

bool ModelSetupState::ready() const {
    // An empty model list is never ready, even though all_of alone would be true for it.
    return !models.empty() &&
           std::all_of(models.begin(), models.end(), [&](const InstallableModel& model) { return completed.contains(model.id); });
}

std::int64_t ModelSetupState::totalBytes() const {
    std::int64_t total = 0;
    for (const InstallableModel& model : models) total += model.size;
    return total;
}

std::int64_t ModelSetupState::receivedBytes() const {
    std::int64_t received = 0;
    for (const InstallableModel& model : models) {
        if (completed.contains(model.id)) {
            received += model.size;
        } else if (current && current->id == model.id) {
            received += current->bytes;
        }
    }
    return received;
}

}  // namespace varnelo
