/*
 * One worker thread runs tasks from a map keyed by due time and posting sequence, so its first
 * entry is always the next due; posting adds an entry under the mutex and wakes the thread, and
 * the destructor sets the stop flag and joins.
 */
#include "VarneloApp/support/SerialQueue.hpp"

#include <future>
#include <pthread.h>

namespace varnelo {

namespace {

// Thread names are limited to 15 characters; the "local." prefix of our labels says nothing.
std::string threadName(const std::string& label) {
    // "local.varnelo.capture" becomes "varnelo.capture", exactly 15 characters; a longer rest is
    // cut at 15.
    const std::string prefix = "local.";
    std::string name = label.starts_with(prefix) ? label.substr(prefix.size()) : label;
    return name.substr(0, 15);
}

}  // namespace

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
    thread_ = std::thread([this] { run(); });
    ::pthread_setname_np(thread_.native_handle(), threadName(label_).c_str());
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wakeUp_.notify_all();
    thread_.join();
}

void SerialQueue::post(Task task) { postAfter(Clock::duration::zero(), std::move(task)); }

void SerialQueue::postAfter(Clock::duration delay, Task task) {
    const Clock::time_point due = now() + std::max(delay, Clock::duration::zero());
    {
        std::lock_guard lock(mutex_);
        // The sequence number orders tasks with equal due times by when they were posted.
        tasks_.emplace(std::pair(due, nextSequence_++), std::move(task));
    }
    wakeUp_.notify_all();
}

Executor::Clock::time_point SerialQueue::now() const { return Clock::now(); }

void SerialQueue::runAndWait(const std::function<void()>& work) {
    // Posting and then waiting from here would block the only thread that could run the task.
    if (std::this_thread::get_id() == thread_.get_id()) {
        work();
        return;
    }
    std::promise<void> finished;
    post([&] {
        try {
            work();
            finished.set_value();
        } catch (...) {
            finished.set_exception(std::current_exception());
        }
    });
    finished.get_future().get();
}

void SerialQueue::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (tasks_.empty()) {
            wakeUp_.wait(lock);
            continue;
        }
        const auto first = tasks_.begin();
        // Sleeps until the task is due or a post wakes it, then re-reads the first entry, which a
        // newly posted earlier task may have replaced.
        if (first->first.first > now()) {
            wakeUp_.wait_until(lock, first->first.first);
            continue;
        }
        Task task = std::move(first->second);
        tasks_.erase(first);
        // Unlocked while the task runs, so the task itself can post to this queue.
        lock.unlock();
        task();
        task = nullptr;  // captured state goes away on this thread, outside the lock
        lock.lock();
    }
}

}  // namespace varnelo
