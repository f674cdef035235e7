#pragma once

// The one JSON coder of the data folder, worker payloads and fingerprints.
//
// How a record declares its JSON form (the only way used in this code base):
//
//     struct Thing {
//         Json toJson() const {
//             Json object = {{"id", encodeJson(id)}, {"count", count}};
//             putOptional(object, "note", note);          // left out when empty
//             return object;
//         }
//         static Thing fromJson(const Json& json) {
//             return Thing{requireKey<Uuid>(json, "id"), requireKey<std::int64_t>(json, "count"),
//                          optionalKey<std::string>(json, "note")};
//         }
//     };
//
// Enumerations stored by name specialise `StoredNames<E>` instead. Everything else is built in:
// bool, signed integers, double, std::string, std::vector<T>, std::map<std::string, T> and Json
// itself. Reading is strict: a missing required key, a null where a value is required, a wrong
// type (a fraction or a string where an integer belongs, a non-finite number), a malformed UUID
// or an unknown stored name throws JsonCodingError naming the key path; unknown keys are ignored.
// An optional key that is absent or null means no value. Records never apply defaults.
//
// Writing: `writeJson` is the only writer. Its output is compact with the keys of every object
// sorted (nlohmann::json keeps objects ordered by key), so the same value always gives the same
// bytes: fingerprints and job payloads hash exactly what every file holds. A non-finite number
// or text that is not UTF-8 is refused with JsonCodingError instead of being written as null.

#include "MeetingCore/Bytes.hpp"
#include "MeetingCore/JsonCodingError.hpp"

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace varnelo {

using Json = nlohmann::json;

// Specialise for an enumeration stored by name:
//     template <> struct StoredNames<AudioSource> {
//         static constexpr std::array entries{std::pair{AudioSource::microphone, std::string_view("microphone")}, …};
//     };
// The order of `entries` is the order of all cases.
template <class E>
struct StoredNames;

template <class E>
concept StoredNameEnum = std::is_enum_v<E> && requires { StoredNames<E>::entries; };

template <class T>
concept JsonRecord = requires(const T& value, const Json& json) {
    { value.toJson() } -> std::convertible_to<Json>;
    { T::fromJson(json) } -> std::same_as<T>;
};

template <StoredNameEnum E>
constexpr std::string_view storedName(E value) {
    for (const auto& [entry, name] : StoredNames<E>::entries) {
        if (entry == value) return name;
    }
    return {};
}

// Exact, case-sensitive match; no value for any other text.
template <StoredNameEnum E>
constexpr std::optional<E> fromStoredName(std::string_view name) {
    for (const auto& [entry, entryName] : StoredNames<E>::entries) {
        if (entryName == name) return entry;
    }
    return std::nullopt;
}

template <StoredNameEnum E>
constexpr auto allCases() {
    std::array<E, StoredNames<E>::entries.size()> cases{};
    for (std::size_t index = 0; index < cases.size(); ++index) cases[index] = StoredNames<E>::entries[index].first;
    return cases;
}

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
struct IsStringMap : std::false_type {};
template <class T>
struct IsStringMap<std::map<std::string, T>> : std::true_type {};

template <class T>
Json encodeJson(const T& value);

template <class T>
T decodeJson(const Json& json);

namespace jsoncoding_detail {

[[noreturn]] inline void wrongType(const char* expected) {
    throw JsonCodingError::reading(std::string("ist ") + expected + ".");
}

template <std::signed_integral T>
T decodeInteger(const Json& json) {
    if (!json.is_number_integer()) wrongType("keine ganze Zahl");
    if (json.is_number_unsigned()) {
        if (json.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
            wrongType("keine ganze Zahl im erlaubten Bereich");
        }
        return static_cast<T>(json.get<std::uint64_t>());
    }
    const auto value = json.get<std::int64_t>();
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) {
        wrongType("keine ganze Zahl im erlaubten Bereich");
    }
    return static_cast<T>(value);
}

// Runs `body`; a coding error inside it is rethrown with `key` (or `index`) in front of its path.
template <class Body>
decltype(auto) withinKey(std::string_view key, Body&& body) {
    try {
        return body();
    } catch (const JsonCodingError& error) {
        throw error.atKey(key);
    }
}

template <class Body>
decltype(auto) withinIndex(std::size_t index, Body&& body) {
    try {
        return body();
    } catch (const JsonCodingError& error) {
        throw error.atIndex(index);
    }
}

}  // namespace jsoncoding_detail

template <class T>
Json encodeJson(const T& value) {
    if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string> || std::is_same_v<T, double>) {
        return Json(value);
    } else if constexpr (std::signed_integral<T>) {
        return Json(static_cast<std::int64_t>(value));
    } else if constexpr (StoredNameEnum<T>) {
        return Json(std::string(storedName(value)));
    } else if constexpr (IsVector<T>::value) {
        Json array = Json::array();
        for (const auto& element : value) array.push_back(encodeJson(element));
        return array;
    } else if constexpr (IsStringMap<T>::value) {
        Json object = Json::object();
        for (const auto& [key, element] : value) object[key] = encodeJson(element);
        return object;
    } else {
        static_assert(JsonRecord<T>, "give the type toJson()/fromJson() or StoredNames");
        return value.toJson();
    }
}

template <class T>
T decodeJson(const Json& json) {
    using namespace jsoncoding_detail;
    if constexpr (std::is_same_v<T, Json>) {
        return json;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!json.is_boolean()) wrongType("kein Wahrheitswert");
        return json.get<bool>();
    } else if constexpr (std::signed_integral<T>) {
        return decodeInteger<T>(json);
    } else if constexpr (std::is_same_v<T, double>) {
        if (!json.is_number()) wrongType("keine Zahl");
        const double value = json.get<double>();
        if (!std::isfinite(value)) wrongType("keine endliche Zahl");
        return value;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!json.is_string()) wrongType("keine Zeichenkette");
        return json.get<std::string>();
    } else if constexpr (StoredNameEnum<T>) {
        if (!json.is_string()) wrongType("keine Zeichenkette");
        const auto value = fromStoredName<T>(json.get_ref<const std::string&>());
        if (!value) throw JsonCodingError::reading("hat den unbekannten Wert „" + json.get<std::string>() + "“.");
        return *value;
    } else if constexpr (IsVector<T>::value) {
        if (!json.is_array()) wrongType("keine Liste");
        T values;
        values.reserve(json.size());
        for (std::size_t index = 0; index < json.size(); ++index) {
            values.push_back(withinIndex(index, [&] { return decodeJson<typename T::value_type>(json[index]); }));
        }
        return values;
    } else if constexpr (IsStringMap<T>::value) {
        if (!json.is_object()) wrongType("kein Objekt");
        T values;
        for (const auto& [key, element] : json.items()) {
            values.emplace(key, withinKey(key, [&] { return decodeJson<typename T::mapped_type>(element); }));
        }
        return values;
    } else {
        static_assert(JsonRecord<T>, "give the type toJson()/fromJson() or StoredNames");
        return T::fromJson(json);
    }
}

// The value under `key`; the key must be present and its value not null.
template <class T>
T requireKey(const Json& object, std::string_view key) {
    if (!object.is_object()) jsoncoding_detail::wrongType("kein Objekt");
    const auto found = object.find(key);
    if (found == object.end()) throw JsonCodingError::reading("fehlt.").atKey(key);
    return jsoncoding_detail::withinKey(key, [&] { return decodeJson<T>(*found); });
}

// The value under `key`, or no value when the key is absent or null.
template <class T>
std::optional<T> optionalKey(const Json& object, std::string_view key) {
    if (!object.is_object()) jsoncoding_detail::wrongType("kein Objekt");
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    return std::optional<T>(jsoncoding_detail::withinKey(key, [&] { return decodeJson<T>(*found); }));
}

// Writes `value` under `key` when it has one; leaves the key out otherwise (never null).
template <class T>
void putOptional(Json& object, std::string_view key, const std::optional<T>& value) {
    if (value) object[std::string(key)] = encodeJson(*value);
}

// Compact text with sorted keys; refuses non-finite numbers and text that is not UTF-8.
std::string writeJson(const Json& json);
// Parses one JSON value (surrounding white space allowed); JsonCodingError when malformed.
Json parseJson(ByteView bytes);
inline Json parseJson(std::string_view text) { return parseJson(bytesOf(text)); }

template <class T>
std::string toJsonText(const T& value) {
    return writeJson(encodeJson(value));
}

template <class T>
T fromJsonText(std::string_view text) {
    return decodeJson<T>(parseJson(text));
}

}  // namespace varnelo
