/*
 * Checks SerialQueue, which runs posted tasks on one worker thread of its own in order of due
 * time. post queues a task for now, postAfter queues one after a delay, a negative delay counts as
 * now, and destroying the queue drops tasks that are not yet due. runAndWait queues a task behind
 * those already waiting, blocks until it has run and rethrows what it throws. When it is called
 * from a task of the same queue, it runs its task inline instead.
 */
#include "VarneloApp/support/SerialQueue.hpp"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace varnelo {
namespace {

using namespace std::chrono_literals;

// Tasks are recorded under a mutex together with the id of the thread they ran on, so both order
// and thread can be checked after the queue is gone.
TEST(SerialQueue, RunsTasksOneAfterAnotherByDueTimeOnItsOwnThread) {
    std::mutex mutex;
    std::vector<std::string> order;
    std::vector<std::thread::id> threads;
    std::promise<void> done;
    auto record = [&](std::string name) {
        return [&, name] {
            std::lock_guard lock(mutex);
            order.push_back(name);
            threads.push_back(std::this_thread::get_id());
        };
    };
    {
        SerialQueue queue("local.varnelo.test");
        // The latest task fulfils done, so a ready future means every earlier-due task has already
        // run.
        queue.postAfter(60ms, [&] {
            record("late")();
            done.set_value();
        });
        queue.postAfter(20ms, record("soon"));
        queue.post(record("first"));
        queue.post(record("second"));
        // If -5s really meant earlier than now, this task would run first; the expected order puts
        // it after "second", which shows the due time is clamped to now and ties keep posting
        // order.
        queue.postAfter(-5s, record("negative delay counts as now"));
        // The wait stays inside the scope so the queue is destroyed only after all five tasks have
        // run.
        ASSERT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
    }
    // Expected order: the three immediate tasks in posting order, then the one due at 20ms, then
    // the one due at 60ms.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "negative delay counts as now", "soon", "late"}));
    for (const auto& id : threads) {
        EXPECT_EQ(id, threads.front());
        // Every task ran on one thread, and that thread is not the test's own.
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

TEST(SerialQueue, DelayedTaskWaitsItsTimeAndDestructionDropsWaitingTasks) {
    std::promise<Executor::Clock::time_point> ran;
    auto ranAt = ran.get_future();
    bool waitingTaskRan = false;
    Executor::Clock::time_point posted;
    {
        SerialQueue queue("local.varnelo.test");
        // The start is taken from the queue's clock, the same Executor::Clock the task reads, so
        // the difference below is meaningful.
        posted = queue.now();
        queue.postAfter(50ms, [&] { ran.set_value(Executor::Clock::now()); });
        // This task is still an hour from due when the scope ends; destroying the queue must drop
        // it unrun.
        queue.postAfter(1h, [&] { waitingTaskRan = true; });
        ASSERT_EQ(ranAt.wait_for(5s), std::future_status::ready);
    }
    // The delayed task ran no earlier than 50ms after posting.
    EXPECT_GE(ranAt.get() - posted, 50ms);
    EXPECT_FALSE(waitingTaskRan);
}

TEST(SerialQueue, RunAndWaitRunsBehindQueuedTasksAndHandsBackTheirError) {
    SerialQueue queue("local.varnelo.test");
    std::vector<std::string> order;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The first task blocks until it is released, so runAndWait is certain to find it still queued
    // ahead.
    queue.post([&, released] {
        released.wait();
        order.push_back("queued before");
    });
    // The release comes 20ms later from another thread, while the test thread is blocked in
    // runAndWait.
    std::thread releaser([&] {
        std::this_thread::sleep_for(20ms);
        release.set_value();
    });
    // Returns only after the blocked task and then its own task have run, so order holds both
    // entries by the time it is read.
    queue.runAndWait([&] { order.push_back("waited for"); });
    releaser.join();
    EXPECT_EQ(order, (std::vector<std::string>{"queued before", "waited for"}));

    // The exception thrown on the queue's thread comes back to the caller of runAndWait.
    EXPECT_THROW(queue.runAndWait([] { throw std::runtime_error("Schritt fehlgeschlagen"); }), std::runtime_error);

    // From a task of the queue itself it cannot wait behind that task: it runs at once.
    std::promise<std::vector<std::string>> nested;
    queue.post([&] {
        std::vector<std::string> steps{"task"};
        // Queued behind the running task, this would wait for itself forever; running inline puts
        // "nested" between "task" and "after".
        queue.runAndWait([&] { steps.push_back("nested"); });
        steps.push_back("after");
        nested.set_value(steps);
    });
    auto steps = nested.get_future();
    ASSERT_EQ(steps.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(steps.get(), (std::vector<std::string>{"task", "nested", "after"}));
}

}  // namespace
}  // namespace varnelo
