#pragma once

#include "VarneloApp/support/CancellationToken.hpp"

#include <exception>
#include <functional>

namespace varnelo {

// Called once when an asynchronous operation ends: with no error on success, else with the
// error it failed with.
using Completion = std::function<void(std::exception_ptr)>;

// An asynchronous operation that can fail. It is started with the token that asks it to give
// up and the completion it must call exactly once.
using AsyncOperation = std::function<void(CancellationToken, Completion)>;

}  // namespace varnelo
