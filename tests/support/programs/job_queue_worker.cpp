// A process that works the shared job queue the way the speech worker does, for tests that run
// several of them at once and kill some. Every step it completes is one line on standard
// output, flushed at once, so a test can follow it and count what happened.
//
//   job_queue_worker work <database> <lease seconds>
//       claims, renews and finishes jobs until none is pending or running; returns expired
//       leases while it waits for other holders. Lines: "claimed <id> <attempt>",
//       "finished <id>", "recovered <count>".
//   job_queue_worker claim-and-wait <database> <lease seconds>
//       claims one job, prints "claimed <id> <attempt>" and waits to be killed.
//   job_queue_worker hold-write-lock <database>
//       takes the database's write lock, prints "locked" and waits to be killed.
#include "MeetingCore/Date.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/SQLiteConnection.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

namespace {

using varnelo::Date;
using varnelo::JobLease;
using varnelo::SQLiteJobStore;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

[[noreturn]] void waitToBeKilled() {
    for (;;) ::pause();
}

void announceClaim(const JobLease& lease) {
    say("claimed " + lease.item.id + " " + std::to_string(lease.attempt));
}

bool workLeft(const SQLiteJobStore& store) {
    const auto stats = store.jobStats(std::nullopt);
    return stats.count("pending") > 0 || stats.count("running") > 0;
}

int work(const std::string& database, double leaseSeconds) {
    SQLiteJobStore store(database);
    while (workLeft(store)) {
        const auto lease = store.claimNext(Date::now(), leaseSeconds);
        if (!lease) {
            // Someone else holds the rest; a holder that died leaves its job until the lease ends.
            if (const auto recovered = store.recoverExpired(Date::now()); recovered > 0) {
                say("recovered " + std::to_string(recovered));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        announceClaim(*lease);
        store.renew(*lease, Date::now(), leaseSeconds);
        const varnelo::Json result = {{"job", lease->item.id}, {"pid", ::getpid()}, {"attempt", lease->attempt}};
        store.finish(*lease, varnelo::writeJson(result), Date::now());
        say("finished " + lease->item.id);
    }
    return 0;
}

int claimAndWait(const std::string& database, double leaseSeconds) {
    SQLiteJobStore store(database);
    const auto lease = store.claimNext(Date::now(), leaseSeconds);
    if (!lease) {
        say("nothing to claim");
        return 1;
    }
    announceClaim(*lease);
    waitToBeKilled();
}

int holdWriteLock(const std::string& database) {
    varnelo::SQLiteConnection connection(database, std::chrono::milliseconds(5000));
    connection.execute("BEGIN IMMEDIATE");
    say("locked");
    waitToBeKilled();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "work" && argc == 4) return work(argv[2], std::stod(argv[3]));
        if (mode == "claim-and-wait" && argc == 4) return claimAndWait(argv[2], std::stod(argv[3]));
        if (mode == "hold-write-lock" && argc == 3) return holdWriteLock(argv[2]);
        std::fprintf(stderr, "usage: job_queue_worker work|claim-and-wait <database> <lease seconds>\n"
                             "       job_queue_worker hold-write-lock <database>\n");
        return 2;
    } catch (const std::exception& error) {
        say(std::string("error: ") + error.what());
        return 1;
    }
}
