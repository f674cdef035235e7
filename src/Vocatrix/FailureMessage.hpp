#pragma once

#include <exception>
#include <string>

namespace varnelo::FailureMessage {

// The text a failure is reported and stored with: a MeetingError's German message, another
// error's own description, as valid UTF-8; a fixed German sentence for anything else.
std::string of(const std::exception_ptr& failure);

}  // namespace varnelo::FailureMessage
