/*
 * Serializes a worker status line to JSON and writes it to a descriptor.
 */
#include "MeetingCore/WorkerStatusLine.hpp"

#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include <cerrno>
#include <unistd.h>

namespace varnelo {

std::string WorkerStatusLine::encoded() const {
    Json line = {{"state", UnicodeText::wellFormed(state)}};
    line["version"] = versionForm == VersionForm::number ? Json(1) : Json("1");
    if (message) {
        line["message"] = UnicodeText::wellFormed(UnicodeText::firstCharacters(*message, maximumMessageCharacters));
    }
    return writeJson(line) + '\n';
}

void WorkerStatusLine::send(int descriptor) const {
    const std::string line = encoded();
    // An interrupted write (EINTR) sends the same whole line again; any other failure ends the
    // loop and the line is lost.
    while (::write(descriptor, line.data(), line.size()) < 0 && errno == EINTR) {
    }
}

}  // namespace varnelo
