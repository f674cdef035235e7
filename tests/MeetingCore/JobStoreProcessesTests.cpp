/*
 * Runs the store across separate processes on one SQLite file, using the job_queue_worker test
 * program started through ChildProcess. The first test kills a lease holder and checks that four
 * workers finish every job exactly once and take over the dead holder's job. The second checks
 * that while one process holds the write lock, writers on other connections fail with "database is
 * locked" after waiting, instead of hanging, and readers carry on.
 */
#include "JobStoreTesting.hpp"

#include "support/ChildProcess.hpp"
#include "support/TestPrograms.hpp"

#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <future>
#include <set>
#include <sstream>

namespace varnelo::test {
namespace {

// Reads a file line by line. A file that cannot be opened yields no lines.
std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::ifstream stream(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Pads the index to three digits, for example 7 gives "job-007", so byte order of ids matches
// index order and job-000 is claimed first.
std::string jobName(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "job-%03d", index);
    return name;
}

}  // namespace

TEST(JobStoreProcesses, FourWorkersFinishEveryJobOnceAndTakeOverTheJobOfAKilledHolder) {
    constexpr int jobCount = 120;
    const TempDirectory folder;
    const auto database = folder / "varnelo.sqlite";
    SQLiteJobStore store(database);
    for (int index = 0; index < jobCount; ++index) store.enqueue(jobItem(jobName(index)));

    // A holder with a short lease dies in the middle of its job.
    const auto holderOutput = folder / "holder.out";
    // Claims one job with a 1.5-second lease and prints its id and attempt, then waits.
    ChildProcess holder({testProgram("job_queue_worker"), "claim-and-wait", database, "1.5"}, {}, holderOutput);
    EXPECT_EQ(waitForOutput(holderOutput, "\n"), "claimed job-000 1\n");
    const pid_t holderPid = holder.pid();
    // SIGKILL gives the holder no chance to release anything, so job-000 stays running until its
    // lease expires and a worker recovers it.
    const int holderStatus = holder.stop(SIGKILL, std::chrono::seconds(5));
    EXPECT_TRUE(WIFSIGNALED(holderStatus) && WTERMSIG(holderStatus) == SIGKILL);

    std::vector<ChildProcess> workers;
    std::vector<pid_t> workerPids;
    for (int worker = 0; worker < 4; ++worker) {
        workers.emplace_back(std::vector<std::string>{testProgram("job_queue_worker"), "work", database, "30"},
                             ChildProcess::Environment{}, folder / ("worker-" + std::to_string(worker) + ".out"));
        workerPids.push_back(workers.back().pid());
    }
    // Every worker must exit normally with status 0.
    for (auto& worker : workers) {
        const int status = worker.wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    std::map<std::string, int> claims;
    std::map<std::string, int> finishes;
    int recovered = 0;
    std::set<int> busyWorkers;
    // Each worker output line starts with claimed, finished or recovered; any other line counts as
    // a failure.
    for (int worker = 0; worker < 4; ++worker) {
        for (const std::string& line : linesOf(folder / ("worker-" + std::to_string(worker) + ".out"))) {
            std::istringstream words(line);
            std::string step;
            std::string id;
            words >> step;
            if (step == "claimed") {
                words >> id;
                ++claims[id];
                busyWorkers.insert(worker);
            } else if (step == "finished") {
                words >> id;
                ++finishes[id];
            } else if (step == "recovered") {
                int count = 0;
                words >> count;
                recovered += count;
            } else {
                ADD_FAILURE() << "worker " << worker << ": " << line;
            }
        }
    }
    // At least two workers must have claimed jobs, which shows the work was shared and not done by
    // one worker alone.
    EXPECT_GE(busyWorkers.size(), 2u) << "the workers did not run side by side";
    // Across all workers exactly one job was recovered: the killed holder's.
    EXPECT_EQ(recovered, 1);
    EXPECT_EQ(store.jobStats(std::nullopt), (std::map<std::string, int>{{"completed", jobCount}}));
    SQLiteConnection raw(database, std::chrono::milliseconds(5000));
    for (int index = 0; index < jobCount; ++index) {
        const std::string id = jobName(index);
        EXPECT_EQ(claims[id], 1) << id;
        EXPECT_EQ(finishes[id], 1) << id;
        const auto result = parseJson(store.result(id).value_or("null"));
        // job-000 was claimed once by the holder and once by a worker, so it has 2 attempts. The
        // claims map only counts worker claims and so shows 1.
        const int attempts = index == 0 ? 2 : 1;
        EXPECT_EQ(raw.textValue("SELECT attempts FROM jobs WHERE id=?", {id}), std::to_string(attempts)) << id;
        EXPECT_EQ(raw.textValue("SELECT last_error FROM jobs WHERE id=?", {id}), std::nullopt) << id;
        EXPECT_EQ(result.value("attempt", 0), attempts) << id;
        // The result JSON records the pid of the process that finished the job. It must be one of
        // the workers, never the killed holder.
        EXPECT_NE(result.value("pid", 0), holderPid) << id;
        EXPECT_NE(std::find(workerPids.begin(), workerPids.end(), result.value("pid", 0)), workerPids.end()) << id;
    }
}

TEST(JobStoreProcesses, AWriterHoldingTheDatabasePastTheBusyTimeoutMakesOthersFailNotHang) {
    const TempDirectory folder;
    const auto database = folder / "varnelo.sqlite";
    SQLiteJobStore first(database);
    SQLiteJobStore second(database);
    first.enqueue(jobItem("waiting"));

    const auto holderOutput = folder / "holder.out";
    // The helper prints "locked" once it holds the write lock, so the calls below start only after
    // that.
    ChildProcess holder({testProgram("job_queue_worker"), "hold-write-lock", database}, {}, holderOutput);
    waitForOutput(holderOutput, "locked\n");

    // A transaction and a single statement, side by side, each on its own connection.
    const auto started = std::chrono::steady_clock::now();
    // One call runs as a transaction and the other as a single statement, on two separate store
    // objects, so both kinds of write must time out.
    auto enqueueing = std::async(std::launch::async, [&] { return meetingFailure([&] { first.enqueue(jobItem("new")); }); });
    auto recovering = std::async(std::launch::async, [&] { return meetingFailure([&] { second.recoverExpired(at(0)); }); });
    EXPECT_EQ(enqueueing.get(), "database is locked");
    EXPECT_EQ(recovering.get(), "database is locked");
    // Both calls must have waited at least 4.5 seconds before failing, which shows they waited out
    // the busy timeout rather than failing at once.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(4500));
    // Readers are not held up by the writer.
    EXPECT_EQ(second.jobCount(), 1);

    // The lock ends with its holder, however it ends.
    holder.stop(SIGKILL, std::chrono::seconds(5));
    first.enqueue(jobItem("new"));
    EXPECT_EQ(second.jobCount(), 2);
}

}  // namespace varnelo::test
