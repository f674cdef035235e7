#pragma once

#include <exception>

namespace varnelo {

// The error of an operation whose caller gave up on it. Callers recognise it by its type and
// show their own text; the description is only a fallback.
class CancellationError : public std::exception {
public:
    const char* what() const noexcept override { return "Der Vorgang wurde abgebrochen."; }
};

}  // namespace varnelo
