#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace varnelo::FailureMessage {

// The text a worker reports and stores a failure with: a MeetingError's German message or
// another error's own description, made valid UTF-8 so the status line that carries it can
// always be written; `otherwise` for anything that is no standard exception.
std::string of(const std::exception_ptr& failure, std::string_view otherwise);

}  // namespace varnelo::FailureMessage
