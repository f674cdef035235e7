#include "VarneloApp/qt/QtExecutor.hpp"

#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <utility>

namespace varnelo {

QtExecutor::QtExecutor() = default;

void QtExecutor::post(Task task) {
    QMetaObject::invokeMethod(&context_, std::move(task), Qt::QueuedConnection);
}

void QtExecutor::postAfter(Clock::duration delay, Task task) {
    // Rounded up, so a deadline never fires before its time; the timer is made on the main
    // thread, whichever thread asked.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(delay);
    post([this, milliseconds, task = std::move(task)]() mutable {
        QTimer::singleShot(milliseconds.count() > 0 ? milliseconds : std::chrono::milliseconds(0), Qt::PreciseTimer,
                           &context_, std::move(task));
    });
}

Executor::Clock::time_point QtExecutor::now() const {
    return Clock::now();
}

}  // namespace varnelo
