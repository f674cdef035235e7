#pragma once

#include <QObject>

class QSocketNotifier;

namespace varnelo {

// SIGINT, SIGTERM and SIGHUP as quit requests on the main thread: the handler only writes the
// signal's number into a pipe, whose reading end the event loop watches once `listen` was
// called. A signal that comes earlier waits in the pipe, so none is lost while the program is
// still being set up. One per process.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    // From now on `received` follows each signal (also those that came before).
    void listen();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

Q_SIGNALS:
    void received(int signal);

private:
    void readPending();

    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace varnelo
