/*
 * Encodes a named transcript as one JSON object, both lists under their own keys.
 */
#include "MeetingCore/NamedTranscript.hpp"

namespace varnelo {

Json NamedTranscript::toJson() const {
    return {{"segments", encodeJson(segments)}, {"labels", encodeJson(labels)}};
}

}  // namespace varnelo
