#pragma once

#include "MeetingCore/UserPreferences.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace varnelo::test {

// User preferences held in a map, for tests of code that reads or stores preferences.
class InMemoryUserPreferences : public UserPreferences {
public:
    std::optional<std::string> string(std::string_view key) const override {
        const auto found = values.find(std::string(key));
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
    void setString(std::string_view key, const std::string& value) override { values[std::string(key)] = value; }

    std::map<std::string, std::string> values;
};

}  // namespace varnelo::test
