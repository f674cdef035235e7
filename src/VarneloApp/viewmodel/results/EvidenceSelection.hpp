#pragma once

#include "MeetingCore/Uuid.hpp"

#include <vector>

namespace varnelo {

// The sources of one summary point the user opened: a fresh identity for every opening, so the
// evidence sheet opens again for the same point, and the cited segment ids in their order.
struct EvidenceSelection {
    Uuid id = Uuid::random();
    std::vector<Uuid> ids;
};

}  // namespace varnelo
