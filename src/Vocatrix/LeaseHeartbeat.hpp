#pragma once

#include "MeetingCore/JobLease.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "Vocatrix/JobTimings.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace varnelo {

// Keeps a claimed job's lease ahead of the clock while the job runs: one heartbeat period
// after the claim and then every period it renews the lease for the lease length. Renewal
// errors are ignored: a lease that was lost (returned to the queue meanwhile) shows when the
// result is stored. Destroying the heartbeat stops it; a renewal under way is waited for.
class LeaseHeartbeat {
public:
    LeaseHeartbeat(SQLiteJobStore& store, JobLease lease, JobTimings timings);
    ~LeaseHeartbeat();
    LeaseHeartbeat(const LeaseHeartbeat&) = delete;
    LeaseHeartbeat& operator=(const LeaseHeartbeat&) = delete;

private:
    void beat();

    SQLiteJobStore& store_;
    const JobLease lease_;
    const JobTimings timings_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopped_ = false;
    std::thread thread_;
};

}  // namespace varnelo
