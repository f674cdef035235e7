/*
 * Builds the error's message from its direction, key path and reason, and rebuilds the error one
 * nesting level further out so that the path grows as the error passes up through nested values.
 */
#include "MeetingCore/JsonCodingError.hpp"

namespace varnelo {
namespace {

std::string describe(JsonCodingError::Direction direction, const std::string& path, const std::string& reason) {
    std::string text = direction == JsonCodingError::Direction::reading
                           ? "JSON-Daten konnten nicht gelesen werden: "
                           : "JSON-Daten konnten nicht geschrieben werden: ";
    // An empty path stands for the whole value and gets a general subject; any other path is
    // quoted.
    text += path.empty() ? std::string("Der Wert") : "„" + path + "“";
    text += ' ';
    text += reason;
    return text;
}

}  // namespace

JsonCodingError::JsonCodingError(Direction direction, std::string path, std::string reason)
    : std::runtime_error(describe(direction, path, reason)),
      direction_(direction),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

JsonCodingError JsonCodingError::atKey(std::string_view key) const {
    return within(std::string(key));
}

JsonCodingError JsonCodingError::atIndex(std::size_t index) const {
    return within("[" + std::to_string(index) + "]");
}

JsonCodingError JsonCodingError::within(std::string outer) const {
    if (!path_.empty()) {
        // Index steps join without a dot: path "id" wrapped by atIndex(2) gives "[2].id", and that
        // wrapped by atKey("segments") gives "segments[2].id".
        outer += path_.front() == '[' ? "" : ".";
        outer += path_;
    }
    return {direction_, std::move(outer), reason_};
}

}  // namespace varnelo
