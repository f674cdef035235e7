#pragma once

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

}  // namespace varnelo::test
