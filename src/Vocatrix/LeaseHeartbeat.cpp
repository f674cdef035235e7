/*
 * A worker thread renews the lease on a fixed rhythm until the destructor sets stopped_ under the
 * lock and wakes it. Join then waits for any renewal still running.
 */
#include "Vocatrix/LeaseHeartbeat.hpp"

#include "MeetingCore/Date.hpp"

#include <chrono>

namespace varnelo {

// thread_ is declared last, so the thread starts only after every member it reads is initialised.
LeaseHeartbeat::LeaseHeartbeat(SQLiteJobStore& store, JobLease lease, JobTimings timings)
    : store_(store), lease_(std::move(lease)), timings_(timings), thread_([this] { beat(); }) {}

LeaseHeartbeat::~LeaseHeartbeat() {
    {
        const std::lock_guard guard(lock_);
        stopped_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void LeaseHeartbeat::beat() {
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(timings_.heartbeatSeconds));
    // Renewals keep their rhythm from the claim on, however long a renewal waits for the database.
    auto next = std::chrono::steady_clock::now() + period;
    std::unique_lock guard(lock_);
    while (!wake_.wait_until(guard, next, [this] { return stopped_; })) {
        // The lock is released during the renewal, so the destructor can set stopped_ meanwhile.
        guard.unlock();
        try {
            store_.renew(lease_, Date::now(), timings_.leaseSeconds);
        } catch (...) {
        }
        // If a renewal outlasts the period, next is already past and the following renewal starts
        // at once.
        next += period;
        guard.lock();
    }
}

}  // namespace varnelo
