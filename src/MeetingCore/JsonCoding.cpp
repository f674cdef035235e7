#include "MeetingCore/JsonCoding.hpp"

namespace varnelo {
namespace {

// nlohmann::json writes NaN and infinities as null without complaint; a record would then
// read back as unreadable or, worse, as "no value". Refuse them before anything is written.
void refuseNonFiniteNumbers(const Json& json) {
    if (json.is_number_float() && !std::isfinite(json.get<double>())) {
        throw JsonCodingError::writing("ist keine endliche Zahl.");
    }
    if (json.is_object()) {
        for (const auto& [key, element] : json.items()) {
            jsoncoding_detail::withinKey(key, [&] { refuseNonFiniteNumbers(element); });
        }
    } else if (json.is_array()) {
        for (std::size_t index = 0; index < json.size(); ++index) {
            jsoncoding_detail::withinIndex(index, [&] { refuseNonFiniteNumbers(json[index]); });
        }
    }
}

}  // namespace

std::string writeJson(const Json& json) {
    refuseNonFiniteNumbers(json);
    try {
        return json.dump();
    } catch (const Json::type_error&) {
        throw JsonCodingError::writing("enthält Text, der kein gültiges UTF-8 ist.");
    }
}

Json parseJson(ByteView bytes) {
    try {
        return Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::exception& error) {
        throw JsonCodingError::reading(std::string("ist kein gültiges JSON (") + error.what() + ").");
    }
}

}  // namespace varnelo
