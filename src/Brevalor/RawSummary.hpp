#pragma once

#include "Brevalor/RawBullet.hpp"
#include "MeetingCore/JsonCoding.hpp"

#include <vector>

namespace varnelo {

// A whole summary answer of the model (or an accepted one read from the part cache): the four
// lists as written, not yet checked against the transcript.
struct RawSummary {
    std::vector<RawBullet> overview;
    std::vector<RawBullet> decisions;
    std::vector<RawBullet> tasks;
    std::vector<RawBullet> openQuestions;

    bool operator==(const RawSummary&) const = default;

    Json toJson() const;
    static RawSummary fromJson(const Json& json);
};

}  // namespace varnelo
