#pragma once

#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/Uuid.hpp"

#include <optional>
#include <string>
#include <vector>

namespace varnelo {

// One point of a summary with the transcript segments that back it. Built member-wise as
// EvidenceBullet{text, sourceSegmentIDs, quote, owner, dueDate}; nothing is checked here, the
// checks belong to EvidenceSummary::validate. The quote is always built by
// EvidenceSummary::sourceQuote from the cited segments, never taken from the model's answer.
struct EvidenceBullet {
    std::string text;
    // In the order in which the point cites them.
    std::vector<Uuid> sourceSegmentIDs;
    std::string quote;
    // The person responsible, as worded in the transcript; left out of the JSON when absent.
    std::optional<std::string> owner;
    // The due date as free text, as worded in the transcript; left out of the JSON when absent.
    std::optional<std::string> dueDate;

    bool operator==(const EvidenceBullet&) const = default;

    Json toJson() const;
    static EvidenceBullet fromJson(const Json& json);
};

}  // namespace varnelo
