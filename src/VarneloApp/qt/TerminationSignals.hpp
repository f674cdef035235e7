#pragma once

#include <QObject>

class QSocketNotifier;

namespace varnelo {

// SIGINT, SIGTERM and SIGHUP as quit requests on the main thread: the handler only writes the
// signal's number into a pipe, whose reading end the event loop watches. One per process.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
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
