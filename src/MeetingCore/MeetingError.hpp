#pragma once

#include <exception>
#include <utility>
#include <string>

namespace varnelo {

// The one error type of the core. The message is German, meant for the user,
// and is the whole description: callers may put their own "Prefix: " before it.
class MeetingError : public std::exception {
public:
    enum class Kind { invalidData, storage, database, notConfigured };

    MeetingError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    static MeetingError invalidData(std::string message) { return {Kind::invalidData, std::move(message)}; }
    static MeetingError storage(std::string message) { return {Kind::storage, std::move(message)}; }
    static MeetingError database(std::string message) { return {Kind::database, std::move(message)}; }
    static MeetingError notConfigured(std::string message) { return {Kind::notConfigured, std::move(message)}; }

    Kind kind() const noexcept { return kind_; }
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    Kind kind_;
    std::string message_;
};

}  // namespace varnelo
