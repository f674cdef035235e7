#include "MeetingCore/JsonCoding.hpp"

#include <algorithm>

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

// Where the JSON library stopped, said the way an editor counts: line and column of the byte it
// could not take (its own text is English and names library internals). Past the end, the text
// ended too early.
std::string whereParsingStopped(ByteView bytes, const Json::parse_error& error) {
    if (bytes.empty()) return "leer";
    const std::size_t stop = std::min<std::size_t>(error.byte == 0 ? 0 : error.byte - 1, bytes.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t index = 0; index < stop; ++index) {
        if (bytes[index] == '\n') {
            ++line;
            lineStart = index + 1;
        }
    }
    const std::string place = "Zeile " + std::to_string(line) + ", Spalte " + std::to_string(stop - lineStart + 1);
    return stop >= bytes.size() ? "vorzeitig zu Ende in " + place : place;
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
    } catch (const Json::parse_error& error) {
        throw JsonCodingError::reading("ist kein gültiges JSON (" + whereParsingStopped(bytes, error) + ").");
    } catch (const Json::exception&) {
        throw JsonCodingError::reading("ist kein gültiges JSON.");
    }
}

}  // namespace varnelo
