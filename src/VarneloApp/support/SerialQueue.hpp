#pragma once

#include "VarneloApp/support/Executor.hpp"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace varnelo {

// A serial queue on a thread of its own, such as the capture queue "local.varnelo.capture".
// Tasks run in the order of their due time, tasks due at the same time in posting order.
// Destruction finishes the running task, drops the tasks still waiting and joins the thread.
class SerialQueue final : public Executor {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue() override;
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void post(Task task) override;
    void postAfter(Clock::duration delay, Task task) override;
    Clock::time_point now() const override;

    // Runs `work` on the queue behind every task posted before it and returns once it has run;
    // what it throws is thrown here. For short steps that the caller must see finished, such
    // as opening a capture. Called from a task of this queue, it runs `work` at once.
    void runAndWait(const std::function<void()>& work);

    const std::string& label() const { return label_; }

private:
    void run();

    std::string label_;
    mutable std::mutex mutex_;
    std::condition_variable wakeUp_;
    std::map<std::pair<Clock::time_point, std::uint64_t>, Task> tasks_;
    std::uint64_t nextSequence_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace varnelo
