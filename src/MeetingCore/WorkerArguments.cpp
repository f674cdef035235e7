/*
 * Finds flags by a linear search over all words: argument returns the word after the first match
 * and throws when the flag is missing or last, while contains only tests presence.
 */
#include "MeetingCore/WorkerArguments.hpp"

#include "MeetingCore/MeetingError.hpp"

#include <algorithm>

namespace varnelo {

std::string WorkerArguments::argument(std::string_view flag) const {
    const auto found = std::find(words_.begin(), words_.end(), flag);
    if (found == words_.end() || std::next(found) == words_.end()) {
        throw MeetingError::invalidData("Worker-Argument fehlt: " + std::string(flag));
    }
    return *std::next(found);
}

bool WorkerArguments::contains(std::string_view flag) const {
    return std::find(words_.begin(), words_.end(), flag) != words_.end();
}

}  // namespace varnelo
