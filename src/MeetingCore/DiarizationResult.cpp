/*
 * Converts a diarization result to and from a JSON object, reading and writing the same five keys
 * under the same names.
 */
#include "MeetingCore/DiarizationResult.hpp"

#include <utility>

namespace varnelo {

DiarizationResult::DiarizationResult(Uuid session, Uuid run, bool complete, std::vector<SpeakerTurn> speakerTurns,
                                     std::int64_t resultVersion)
    : version(resultVersion), sessionID(session), generation(run), finished(complete), turns(std::move(speakerTurns)) {}

Json DiarizationResult::toJson() const {
    return {{"version", version},
            {"sessionID", encodeJson(sessionID)},
            {"generation", encodeJson(generation)},
            {"finished", finished},
            {"turns", encodeJson(turns)}};
}

DiarizationResult DiarizationResult::fromJson(const Json& json) {
    // The arguments follow the constructor's parameter order, not the order of the JSON keys. That
    // is why `version` comes last here, where the constructor expects it.
    return {requireKey<Uuid>(json, "sessionID"), requireKey<Uuid>(json, "generation"),
            requireKey<bool>(json, "finished"), requireKey<std::vector<SpeakerTurn>>(json, "turns"),
            requireKey<std::int64_t>(json, "version")};
}

}  // namespace varnelo
