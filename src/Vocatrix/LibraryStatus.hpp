#pragma once

#include "MeetingCore/MeetingError.hpp"

#include <cstdint>

// Failures of the speech library become MeetingError values carrying the library's own text.
namespace varnelo::LibraryStatus {

// MeetingError invalidData with the library's last error text (German), or a sentence of our
// own when the library gave none.
MeetingError lastError();

// Throws `lastError()` unless `status` is success.
void check(std::int32_t status);

}  // namespace varnelo::LibraryStatus
