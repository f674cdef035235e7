#pragma once

#include <exception>
#include <string>
#include <system_error>

namespace varnelo {

// The text of an error for the user, always German:
//  - an error of the file system library (std::filesystem::filesystem_error, whose own text
//    is English) becomes "Der Dateizugriff auf „<path>“ ist fehlgeschlagen: <reason>";
//  - any other std::system_error keeps the German context our code gave it (or "Ein
//    Systemaufruf ist fehlgeschlagen" when it has none), followed by ": <reason>";
//    the reason is the system's own text for the error number in the user's locale (strerror);
//  - a MeetingError keeps its German message, except the job database's texts that SQLite gave
//    it in English ("unable to open database file", "file is not a database", …), which are
//    said in German;
//  - the description of any other standard exception (the German message of MeetingError,
//    AudioDeadlineError and the like) is taken unchanged;
//  - anything else gives a fixed German sentence.
std::string describeError(const std::exception_ptr& error);

// The system's own text for `code` in the user's locale, for callers that say themselves what
// failed: "<German sentence>: " + systemReason(code).
std::string systemReason(const std::error_code& code);

}  // namespace varnelo
