#pragma once

#include <exception>
#include <string>

namespace varnelo {

// The text of an error for the user: the description of a standard exception (the German
// message of MeetingError, AudioDeadlineError and the like), or a fixed German sentence for
// anything else.
std::string describeError(const std::exception_ptr& error);

}  // namespace varnelo
