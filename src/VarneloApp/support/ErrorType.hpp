#pragma once

#include <exception>

namespace varnelo {

// Whether `error` (which must hold an error) is an `Error`: audio steps tell a missed deadline
// and a cancellation apart from every other failure by type.
template <class Error>
bool isErrorOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Error&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace varnelo
