#pragma once

#include <exception>
#include <string>

namespace varnelo {

// An audio start or stop that did not finish in time. The message is the caller's German
// sentence for that step, shown unchanged; callers recognise the error by its type.
class AudioDeadlineError : public std::exception {
public:
    explicit AudioDeadlineError(std::string message) : message_(std::move(message)) {}

    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace varnelo
