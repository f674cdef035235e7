#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnelo {

// The user's preferences as the core sees them: texts under keys. The app backs it with its
// settings store; tests use one in memory.
class UserPreferences {
public:
    virtual ~UserPreferences() = default;

    // The text stored under `key`, or no value when nothing is stored there.
    virtual std::optional<std::string> string(std::string_view key) const = 0;
    virtual void setString(std::string_view key, const std::string& value) = 0;
};

}  // namespace varnelo
