#pragma once

#include "VarneloApp/support/Executor.hpp"

#include <QObject>

namespace varnelo {

// The app's main thread as an executor: tasks are queued into the Qt event loop of the thread
// that made it, delays run on precise timers there, and the clock is the steady clock. Posting
// is safe from any thread; tasks still queued when it is destroyed are dropped.
class QtExecutor final : public Executor {
public:
    QtExecutor();

    void post(Task task) override;
    void postAfter(Clock::duration delay, Task task) override;
    Clock::time_point now() const override;

private:
    // The object whose thread runs the tasks; destroying it drops what is still queued.
    QObject context_;
};

}  // namespace varnelo
