#pragma once

#include <exception>
#include <string>

namespace varnelo {

// The one error of model installation that carries its own German sentence for the user (an
// unusable catalog, a refused download answer, a failed check, a held lock, too little space).
// The sentence is the whole description, shown unchanged; callers recognise the error by its
// type, never by its text.
class ModelInstallError : public std::exception {
public:
    explicit ModelInstallError(std::string message) : message_(std::move(message)) {}

    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace varnelo
