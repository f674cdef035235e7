/*
 * Writes a microphone choice as JSON and reads it back, requiring the string keys "id" and "name".
 */
#include "VarneloApp/capture/MicrophoneChoice.hpp"

namespace varnelo {

Json MicrophoneChoice::toJson() const { return Json{{"id", id}, {"name", name}}; }

MicrophoneChoice MicrophoneChoice::fromJson(const Json& json) {
    return {requireKey<std::string>(json, "id"), requireKey<std::string>(json, "name")};
}

}  // namespace varnelo
