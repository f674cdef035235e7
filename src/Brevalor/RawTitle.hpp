#pragma once

#include "MeetingCore/JsonCoding.hpp"

#include <string>

namespace varnelo {

// A title answer of the model, untrimmed and unchecked.
struct RawTitle {
    std::string title;

    Json toJson() const { return {{"title", title}}; }
    static RawTitle fromJson(const Json& json) { return {requireKey<std::string>(json, "title")}; }
};

}  // namespace varnelo
