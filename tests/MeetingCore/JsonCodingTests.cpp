/*
 * Exercises the JSON coding layer through a test record, Sample, which nests an enum, a Uuid, a
 * Date, an optional string, a list of Items and a string map. Most tests start from sampleText,
 * sometimes with one key swapped or dropped by sampleWith or sampleWithout. They check the decoded
 * values, the exact bytes written back, or the direction, path and reason of the JsonCodingError
 * that is thrown. The remaining tests cover the parser and writer on their own, then stored enum
 * names and the Date epoch.
 */
#include "MeetingCore/Date.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/Uuid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

namespace varnelo {
namespace {

enum class Colour { red, green };

}  // namespace

// The specialisation sits outside the anonymous namespace because it must be declared in the
// namespace of the primary template. The order of the entries is what allCases returns, as
// StoredNamesListAllCasesInOrder checks.
template <>
struct StoredNames<Colour> {
    static constexpr std::array entries{std::pair{Colour::red, std::string_view("red")},
                                        std::pair{Colour::green, std::string_view("green")}};
};

namespace {

// A nested record. Errors raised inside it get the list index as a path prefix, for example
// items[1].weight when one element lacks weight.
struct Item {
    std::string name;
    double weight = 0;

    Json toJson() const { return {{"name", name}, {"weight", weight}}; }
    static Item fromJson(const Json& json) {
        return {requireKey<std::string>(json, "name"), requireKey<double>(json, "weight")};
    }
};

// A record declared the way every persisted record of the core declares its form.
struct Sample {
    Uuid id;
    // count and small are read as exact integers. A fraction, the integral double 2.0, a string,
    // null or a value outside the member's width is refused, as the cases in
    // RefusesRecordsWithMissingKeysOrWrongTypes show.
    std::int64_t count = 0;
    std::int32_t small = 0;
    bool flag = false;
    Colour colour = Colour::red;
    Date createdAt;
    // An absent key and a null both decode to no value. On writing, putOptional leaves the key out
    // rather than writing null.
    std::optional<std::string> note;
    std::vector<Item> items;
    std::map<std::string, std::string> names;

    Json toJson() const {
        // Members with their own form go through encodeJson: the Uuid as text, the Date as a
        // number, Colour as its stored name, and containers element by element. Plain numbers and
        // the bool are inserted directly.
        Json object = {{"id", encodeJson(id)},           {"count", count},
                       {"small", small},                 {"flag", flag},
                       {"colour", encodeJson(colour)},   {"createdAt", encodeJson(createdAt)},
                       {"items", encodeJson(items)},     {"names", encodeJson(names)}};
        putOptional(object, "note", note);
        return object;
    }
    // Aggregate initialisation takes the values in member declaration order, so these calls must
    // stay in the order of the fields above.
    static Sample fromJson(const Json& json) {
        return {requireKey<Uuid>(json, "id"),
                requireKey<std::int64_t>(json, "count"),
                requireKey<std::int32_t>(json, "small"),
                requireKey<bool>(json, "flag"),
                requireKey<Colour>(json, "colour"),
                requireKey<Date>(json, "createdAt"),
                optionalKey<std::string>(json, "note"),
                requireKey<std::vector<Item>>(json, "items"),
                requireKey<std::map<std::string, std::string>>(json, "names")};
    }
};

// This text is already in writer form, with keys sorted at every level and no spaces, so writing
// it back can be compared byte for byte. count is -(2^53+1), which no double holds, so an exact
// read shows integers bypass double. small is the int32 minimum, and -0.0 checks that the sign
// survives.
const std::string sampleText =
    R"({"colour":"green","count":-9007199254740993,"createdAt":790000000.123456,"flag":true,)"
    R"("id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","items":[{"name":"b","weight":12.345678901234},)"
    R"({"name":"a","weight":-0.0}],"names":{"x":"Ä","y":""},"note":"zwölf","small":-2147483648})";

Json sampleWith(const std::string& key, const Json& value) {
    Json json = parseJson(sampleText);
    json[key] = value;
    return json;
}

Json sampleWithout(const std::string& key) {
    Json json = parseJson(sampleText);
    json.erase(key);
    return json;
}

// Flattens a reading error into "path reason" so each case compares as one string. A top-level
// array has an empty path, which gives " ist kein Objekt." its leading space.
std::string readingError(const Json& json) {
    try {
        decodeJson<Sample>(json);
    } catch (const JsonCodingError& error) {
        EXPECT_EQ(error.direction(), JsonCodingError::Direction::reading);
        return error.path() + " " + error.reason();
    }
    return "read without error";
}

}  // namespace

TEST(JsonCoding, ReadsAndWritesBackTheSameBytes) {
    const Sample sample = fromJsonText<Sample>(sampleText);
    EXPECT_EQ(sample.count, -9007199254740993);
    EXPECT_EQ(sample.small, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(sample.colour, Colour::green);
    EXPECT_EQ(sample.createdAt, Date(790000000.123456));
    EXPECT_EQ(sample.items[0].weight, 12.345678901234);
    EXPECT_TRUE(std::signbit(sample.items[1].weight));
    EXPECT_EQ(sample.names.at("x"), "Ä");
    // Equality with the input holds only because sampleText is in writer form and each double is
    // written back with the digits it was read from.
    EXPECT_EQ(toJsonText(sample), sampleText);
}

TEST(JsonCoding, UnknownKeysAreIgnoredAndOptionalKeysMayBeAbsentOrNull) {
    EXPECT_EQ(decodeJson<Sample>(sampleWith("extra", {{"deep", 1}})).count, -9007199254740993);
    EXPECT_FALSE(decodeJson<Sample>(sampleWith("note", nullptr)).note.has_value());
    const Sample without = decodeJson<Sample>(sampleWithout("note"));
    EXPECT_FALSE(without.note.has_value());
    EXPECT_EQ(toJsonText(without).find("note"), std::string::npos) << "no value is never written as null";
}

TEST(JsonCoding, RefusesRecordsWithMissingKeysOrWrongTypes) {
    struct Case {
        Json json;
        std::string expected;
    };
    // 9223372036854775808ull is one past the int64 maximum and 2147483648 one past the int32
    // maximum. The 2.0 case shows that an integer key must appear as a JSON integer even when the
    // double value is whole.
    const std::vector<Case> cases = {
        {sampleWithout("count"), "count fehlt."},
        {sampleWith("count", nullptr), "count ist keine ganze Zahl."},
        {sampleWith("count", 1.5), "count ist keine ganze Zahl."},
        {sampleWith("count", 2.0), "count ist keine ganze Zahl."},
        {sampleWith("count", "7"), "count ist keine ganze Zahl."},
        {sampleWith("count", 9223372036854775808ull), "count ist keine ganze Zahl im erlaubten Bereich."},
        {sampleWith("small", 2147483648), "small ist keine ganze Zahl im erlaubten Bereich."},
        {sampleWith("flag", 1), "flag ist kein Wahrheitswert."},
        {sampleWith("createdAt", "2024-01-01"), "createdAt ist keine Zahl."},
        {sampleWith("colour", "Green"), "colour hat den unbekannten Wert „Green“."},
        {sampleWith("id", "not-a-uuid"), "id ist keine gültige UUID."},
        {sampleWith("note", 5), "note ist keine Zeichenkette."},
        {sampleWith("items", Json::object()), "items ist keine Liste."},
        {sampleWith("items", Json::parse(R"([{"name":"a","weight":1},{"name":"b"}])")), "items[1].weight fehlt."},
        {sampleWith("names", Json::parse(R"({"x":1})")), "names.x ist keine Zeichenkette."},
        {Json::array(), " ist kein Objekt."},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(readingError(item.json), item.expected) << item.json.dump();
    }
}

TEST(JsonCoding, ErrorDescriptionIsGermanAndNamesThePath) {
    try {
        decodeJson<Sample>(sampleWithout("count"));
        FAIL() << "read without error";
    } catch (const JsonCodingError& error) {
        // what() differs from path() plus reason(): it adds a fixed prefix and puts the path in
        // quotes.
        EXPECT_STREQ(error.what(), "JSON-Daten konnten nicht gelesen werden: „count“ fehlt.");
    }
}

TEST(JsonCoding, NumbersTooLargeForADoubleAreRefused) {
    // 1e400 overflows a double; it is refused rather than read as infinity.
    EXPECT_THROW(fromJsonText<double>("1e400"), JsonCodingError);
    EXPECT_EQ(fromJsonText<double>("7"), 7.0) << "an integer is a valid double";
}

TEST(JsonCoding, MalformedTextIsACodingError) {
    // The inputs are empty, unclosed, a trailing comma, two top-level values, a missing comma, and
    // a 0xFF byte, which never occurs in UTF-8.
    for (const char* text : {"", "{", "{\"a\":1,}", "{} {}", "[1 2]", "{\"a\":\"\xff\"}"}) {
        EXPECT_THROW(parseJson(std::string_view(text)), JsonCodingError) << text;
    }
}

TEST(JsonCoding, NonFiniteNumbersAreRefusedInsteadOfWrittenAsNull) {
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        Sample sample = fromJsonText<Sample>(sampleText);
        sample.items[1].weight = bad;
        try {
            toJsonText(sample);
            FAIL() << "written without error";
        } catch (const JsonCodingError& error) {
            // A writing error carries the writing direction and the path of the member that holds
            // the non-finite value.
            EXPECT_EQ(error.direction(), JsonCodingError::Direction::writing);
            EXPECT_EQ(error.path(), "items[1].weight");
        }
    }
    // A Date holding NaN produces Json that the writer refuses too.
    EXPECT_THROW(writeJson(Json(Date(std::nan("")).toJson())), JsonCodingError);
}

TEST(JsonCoding, TextThatIsNotUtf8IsRefusedOnWriting) {
    // The first value has a lead byte followed by a non-continuation byte; the second line shows
    // that keys are checked as well as values.
    EXPECT_THROW(writeJson(Json{{"a", std::string("\xC3(")}}), JsonCodingError);
    EXPECT_THROW(writeJson(Json{{std::string("\xFF"), 1}}), JsonCodingError);
}

TEST(JsonCoding, WriterIsCompactWithKeysSortedAtEveryLevel) {
    const Json json = parseJson(R"( { "b" : [ { "z" : 1 , "a" : 2 } ] , "a" : { "y" : true , "x" : null } } )");
    // Sorting reaches objects nested inside arrays, while the array order itself is kept.
    EXPECT_EQ(writeJson(json), R"({"a":{"x":null,"y":true},"b":[{"a":2,"z":1}]})");
}

TEST(JsonCoding, DoublesKeepEveryBit) {
    // The list includes the smallest subnormal, the largest double, -0.0 and the neighbour of 10.
    // memcmp compares bits, so -0.0 coming back as 0.0 would fail, which == would not catch.
    for (double value : {0.1, 12.345678901234, 3599.5, 1e-300, 5e-324, 1.7976931348623157e308, -0.0,
                         std::nextafter(10.0, 11.0)}) {
        const double back = fromJsonText<double>(toJsonText(value));
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << toJsonText(value);
    }
}

TEST(JsonCoding, StoredNamesListAllCasesInOrder) {
    EXPECT_EQ(storedName(Colour::green), "green");
    EXPECT_EQ(fromStoredName<Colour>("red"), Colour::red);
    EXPECT_FALSE(fromStoredName<Colour>("Red").has_value());
    EXPECT_EQ(allCases<Colour>(), (std::array{Colour::red, Colour::green}));
}

TEST(Date, NowIsTheCurrentTimeInSecondsSince2001) {
    const Date now = Date::now();
    timespec unix{};
    ::clock_gettime(CLOCK_REALTIME, &unix);
    // The 2-second tolerance covers the gap between the two clock reads and the truncation to
    // tv_sec.
    EXPECT_NEAR(now.unixSeconds(), static_cast<double>(unix.tv_sec), 2.0);
    // 978307200 Unix seconds is Date's zero, so Date values are offset from Unix time by that
    // amount.
    EXPECT_EQ(Date::fromUnixSeconds(978307200.0), Date(0));
}

}  // namespace varnelo
