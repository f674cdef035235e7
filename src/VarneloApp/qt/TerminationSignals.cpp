/*
 * Turns SIGINT, SIGTERM and SIGHUP into Qt signals through a pipe. The handler writes one byte per
 * signal into the non-blocking pipe. A socket notifier on the reading end stays disabled until
 * `listen`, and from then on the event loop drains the pipe and emits `received` for each byte.
 * The constructor sets up the pipe before it installs the handlers, and the destructor puts
 * default handling back before it closes the pipe.
 */
#include "VarneloApp/qt/TerminationSignals.hpp"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace varnelo {
namespace {

constexpr std::array<int, 3> handledSignals{SIGINT, SIGTERM, SIGHUP};

// The writing end for the handler; a signal handler can reach nothing else safely.
volatile sig_atomic_t writeEnd = -1;

extern "C" void onSignal(int number) {
    // `write` may change errno while the interrupted code is using it, so errno is saved here and
    // restored afterwards.
    const int saved = errno;
    // Only one byte is written, and `readPending` emits that byte back as the signal's number.
    const auto byte = static_cast<unsigned char>(number);
    // A full pipe already holds enough requests: the byte may be dropped.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // Non-blocking, so a full pipe makes the handler's write fail instead of blocking inside the
    // handler, and `readPending`'s loop ends on an empty pipe.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
    // Set before any handler is installed, so every caught signal finds a pipe to write to.
    writeEnd = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    // While disabled, bytes simply collect in the pipe until `listen` enables reading.
    notifier_->setEnabled(false);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by one of these signals resume instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int number : handledSignals) ::sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    // Default handling is restored before `writeEnd` is cleared and the pipe closed, so no handler
    // writes to a closed descriptor.
    for (const int number : handledSignals) ::sigaction(number, &standard, nullptr);
    writeEnd = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationSignals::listen() {
    notifier_->setEnabled(true);
}

// Reads one byte at a time until `read` stops returning 1, which happens when the non-blocking
// pipe is empty, and emits each byte as it is read.
void TerminationSignals::readPending() {
    unsigned char byte = 0;
    while (::read(pipe_[0], &byte, 1) == 1) Q_EMIT received(byte);
}

}  // namespace varnelo
