/*
 * Tests Uuid's text form. parse accepts only the hyphenated 36-character form, in either letter
 * case, and text writes it back in upper case. octets gives the sixteen bytes in text order.
 * random must yield version-4 identifiers that parse back to themselves, and the JSON form is the
 * same canonical text inside a string.
 */
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/Uuid.hpp"

#include <gtest/gtest.h>

#include <set>

namespace varnelo {

TEST(Uuid, ParsesEitherCaseAndWritesCanonicalUpperCase) {
    const auto lower = Uuid::parse("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    const auto upper = Uuid::parse("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    ASSERT_TRUE(lower && upper);
    EXPECT_EQ(*lower, *upper);
    EXPECT_EQ(lower->text(), "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    // The octets follow the text from left to right: the first pair of digits is octet 0 and the
    // last pair is octet 15.
    EXPECT_EQ(lower->octets()[0], 0x0A);
    EXPECT_EQ(lower->octets()[15], 0x4D);
}

TEST(Uuid, RefusesEverythingButThe36CharacterForm) {
    for (const char* text : {
             "",
             "0A1B2C3D4E5F4A6B8C7D9E0F1A2B3C4D",       // no hyphens
             "{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}",  // braces
             " 0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D",   // leading blank
             "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4",     // one digit short
             "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4DD",   // one digit long
             "0A1B2C3D4-E5F-4A6B-8C7D-9E0F1A2B3C4D",    // hyphen moved
             "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4G",    // not hexadecimal
             "0A1B2C3D_4E5F_4A6B_8C7D_9E0F1A2B3C4D",
         }) {
        EXPECT_FALSE(Uuid::parse(text).has_value()) << text;
    }
}

TEST(Uuid, RandomIdentifiersAreVersion4AndDistinct) {
    std::set<Uuid> seen;
    for (int index = 0; index < 1000; ++index) {
        const Uuid uuid = Uuid::random();
        // The high nibble of octet 6 holds the version, 4. The top two bits of octet 8 are binary
        // 10, the RFC 4122 variant.
        EXPECT_EQ(uuid.octets()[6] >> 4, 4);
        EXPECT_EQ(uuid.octets()[8] >> 6, 2);
        EXPECT_EQ(Uuid::parse(uuid.text()), uuid);
        seen.insert(uuid);
    }
    // The set holds a thousand entries after a thousand draws, so no identifier repeated; std::set
    // compares them through Uuid's ordering.
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(Uuid, JsonFormIsTheCanonicalText) {
    const Uuid uuid = *Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    EXPECT_EQ(toJsonText(uuid), "\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\"");
    EXPECT_EQ(fromJsonText<Uuid>("\"e621e1f8-c36c-495a-93fc-0c247a3e6e5f\""), uuid);
    // Both a string too short to be a UUID and a value that is not a string fail to decode.
    EXPECT_THROW(fromJsonText<Uuid>("\"E621E1F8\""), JsonCodingError);
    EXPECT_THROW(fromJsonText<Uuid>("42"), JsonCodingError);
}

}  // namespace varnelo
