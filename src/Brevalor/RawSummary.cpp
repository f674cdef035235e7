/*
 * Writes and reads a whole answer as one object holding the four lists; each point goes through
 * RawBullet's own coding.
 */
#include "Brevalor/RawSummary.hpp"

namespace varnelo {

Json RawSummary::toJson() const {
    return {{"overview", encodeJson(overview)},
            {"decisions", encodeJson(decisions)},
            {"tasks", encodeJson(tasks)},
            {"openQuestions", encodeJson(openQuestions)}};
}

// The braces fill the four members positionally, so the keys must stay in the member order
// overview, decisions, tasks, openQuestions.
RawSummary RawSummary::fromJson(const Json& json) {
    return {requireKey<std::vector<RawBullet>>(json, "overview"),
            requireKey<std::vector<RawBullet>>(json, "decisions"),
            requireKey<std::vector<RawBullet>>(json, "tasks"),
            requireKey<std::vector<RawBullet>>(json, "openQuestions")};
}

}  // namespace varnelo
