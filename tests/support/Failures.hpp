#pragma once

#include "MeetingCore/MeetingError.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>

namespace varnelo::test {

// The description of `error` when it is an `Error`; "<no failure>" for no error and
// "<other error type>" for any other type, so a test shows what went wrong.
template <class Error>
std::string messageOf(const std::exception_ptr& error) {
    if (!error) return "<no failure>";
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.what();
    } catch (...) {
        return "<other error type>";
    }
}

// The description of the `Error` that `action` throws, as above.
template <class Error>
std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        return messageOf<Error>(std::current_exception());
    }
    return "<no failure>";
}

inline const std::string noFailure = "<no failure>";

// The message of the MeetingError that `action` throws, which must be of `kind`; "<no failure>"
// when it throws none. Lets a table of cases compare outcomes as texts.
inline std::string meetingErrorOf(MeetingError::Kind kind, const std::function<void()>& action) {
    try {
        action();
    } catch (const MeetingError& error) {
        EXPECT_EQ(error.kind(), kind) << error.message();
        return error.message();
    }
    return noFailure;
}

// What `action` returns, or the message of the MeetingError of `kind` that it throws.
inline std::string resultOrMeetingError(MeetingError::Kind kind, const std::function<std::string()>& action) {
    std::string result;
    const std::string failure = meetingErrorOf(kind, [&] { result = action(); });
    return failure == noFailure ? result : failure;
}

}  // namespace varnelo::test
