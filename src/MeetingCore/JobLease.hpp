#pragma once

#include "MeetingCore/Uuid.hpp"
#include "MeetingCore/WorkItem.hpp"

namespace varnelo {

// A claimed job. The token is the only proof of ownership: hand the lease back unchanged to
// `renew`, `finish` and `fail` of the job store.
struct JobLease {
    WorkItem item;
    Uuid token;
    // How often the job has been claimed, this claim included.
    int attempt = 0;

    bool operator==(const JobLease&) const = default;
};

}  // namespace varnelo
