#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace varnelo {

// The error of the JSON coder: a record that cannot be read (malformed text, a missing key,
// a wrong type, an unknown stored name) or a value that cannot be written (a non-finite
// number, text that is not UTF-8). Callers show its description as they show file errors.
class JsonCodingError : public std::runtime_error {
public:
    enum class Direction { reading, writing };

    static JsonCodingError reading(std::string reason) { return {Direction::reading, "", std::move(reason)}; }
    static JsonCodingError writing(std::string reason) { return {Direction::writing, "", std::move(reason)}; }

    // The same error seen one level further out, so the description names the full key path.
    JsonCodingError atKey(std::string_view key) const;
    JsonCodingError atIndex(std::size_t index) const;

    Direction direction() const noexcept { return direction_; }
    // Key path of the offending value, e.g. "segments[2].id"; empty for the whole value.
    const std::string& path() const noexcept { return path_; }
    // What is wrong with the value, e.g. "fehlt." or "ist keine gültige UUID.".
    const std::string& reason() const noexcept { return reason_; }

private:
    JsonCodingError(Direction direction, std::string path, std::string reason);
    JsonCodingError within(std::string outer) const;

    Direction direction_;
    std::string path_;
    std::string reason_;
};

}  // namespace varnelo
