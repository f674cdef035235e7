/*
 * Tests WAV::encode and WAV::validate on blocks of 16-bit samples. encode writes a 44-byte header
 * followed by each sample as a little-endian pair, and it refuses fewer than one or more than
 * 960000 samples. validate takes bytes and the sample count they must hold, and it accepts only
 * the file encode would write for that count. The helpers catch MeetingError so each case reads as
 * a plain result. putU16 and putU32 patch little-endian fields at byte offsets to build the
 * damaged variants.
 */
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/WAV.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace varnelo {
namespace {

// Returns the message of the MeetingError that encode throws, or "encoded" on success, so both
// outcomes compare as strings.
std::string encodeError(std::size_t count) {
    try {
        WAV::encode(std::vector<std::int16_t>(count, 0));
        return "encoded";
    } catch (const MeetingError& error) {
        return error.message();
    }
}

// Every refusal must carry invalidData and the same single message, so each case below also checks
// that all rejected fields fail alike.
bool validates(const Bytes& bytes, std::int64_t expected) {
    try {
        WAV::validate(bytes, expected);
        return true;
    } catch (const MeetingError& error) {
        EXPECT_EQ(error.kind(), MeetingError::Kind::invalidData);
        EXPECT_EQ(error.message(), "WAV-Datei ist beschädigt oder hat ein unerwartetes Format.");
        return false;
    }
}

// Writes the low byte first, as in every header field here.
void putU16(Bytes& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void putU32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t index = 0; index < 4; ++index) bytes[offset + index] = static_cast<std::uint8_t>(value >> (8 * index));
}

}  // namespace

TEST(WAV, OneSampleGivesTheFullHeader) {
    const Bytes bytes = WAV::encode(std::vector<std::int16_t>{-1});
    const Bytes expected = {'R', 'I', 'F', 'F', 38, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                            16,  0,   0,   0,   1,  0, 1, 0, 0x80, 0x3E, 0, 0, 0x00, 0x7D, 0, 0,
                            2,   0,   16,  0,   'd', 'a', 't', 'a', 2, 0, 0, 0, 0xFF, 0xFF};
    EXPECT_EQ(bytes, expected);
}

TEST(WAV, SamplesAreLittleEndianInOrder) {
    const Bytes bytes = WAV::encode(std::vector<std::int16_t>{256, -32768, 32767, 1});
    // From offset 44 onward, each sample appears low byte first: 256 is 00 01, -32768 is 00 80,
    // 32767 is FF 7F and 1 is 01 00.
    EXPECT_EQ(Bytes(bytes.begin() + 44, bytes.end()), (Bytes{0x00, 0x01, 0x00, 0x80, 0xFF, 0x7F, 0x01, 0x00}));
}

TEST(WAV, EncodeTakesOneTo960000Samples) {
    EXPECT_EQ(encodeError(960000), "encoded");
    // The size is 44 header bytes plus two bytes for each of the 960000 samples: 44 + 1920000 =
    // 1920044.
    EXPECT_EQ(WAV::encode(std::vector<std::int16_t>(960000, 7)).size(), 1920044u);
    EXPECT_EQ(encodeError(960001), "Ein WAV-Abschnitt muss 1 bis 960.000 Samples enthalten.");
    EXPECT_EQ(encodeError(0), "Ein WAV-Abschnitt muss 1 bis 960.000 Samples enthalten.");
}

TEST(WAV, ValidateAcceptsOnlyTheExactFileForTheCount) {
    const Bytes good = WAV::encode(std::vector<std::int16_t>(1000, 3));
    EXPECT_TRUE(validates(good, 1000));
    EXPECT_TRUE(validates(WAV::encode(std::vector<std::int16_t>(960000, 0)), 960000));

    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        std::int64_t expected = 1000;
    };
    // Each case changes one field of a valid 1000-sample file, or the expected count. "count zero"
    // cuts the file to its header and rewrites both sizes to match, yet the file is still refused.
    // "riff size" is one above 2036, which is the file's 2044 bytes less eight. A "data length" of
    // 1998 is two bytes short of the 2000 that 1000 samples fill.
    const std::vector<Case> cases = {
        {"count one higher", [](Bytes&) {}, 1001},
        {"count zero", [](Bytes& b) { b.resize(44); putU32(b, 4, 36); putU32(b, 40, 0); }, 0},
        {"negative count", [](Bytes&) {}, -1000},
        {"byte appended", [](Bytes& b) { b.push_back(0); }},
        {"byte removed", [](Bytes& b) { b.pop_back(); }},
        {"lower-case riff", [](Bytes& b) { b[0] = 'r'; b[1] = 'i'; b[2] = 'f'; b[3] = 'f'; }},
        {"no blank after fmt", [](Bytes& b) { b[15] = 0; }},
        {"list block name", [](Bytes& b) { b[36] = 'L'; b[37] = 'I'; b[38] = 'S'; b[39] = 'T'; }},
        {"riff size", [](Bytes& b) { putU32(b, 4, 2036 + 1); }},
        {"format block length", [](Bytes& b) { putU32(b, 16, 18); }},
        {"not PCM", [](Bytes& b) { putU16(b, 20, 3); }},
        {"two channels", [](Bytes& b) { putU16(b, 22, 2); }},
        {"44100 Hz", [](Bytes& b) { putU32(b, 24, 44100); }},
        {"byte rate", [](Bytes& b) { putU32(b, 28, 64000); }},
        {"frame size", [](Bytes& b) { putU16(b, 32, 4); }},
        {"24 bits", [](Bytes& b) { putU16(b, 34, 24); }},
        {"data length", [](Bytes& b) { putU32(b, 40, 1998); }},
    };
    for (const Case& item : cases) {
        // Each case starts from a fresh copy of the good file, so earlier changes do not carry
        // over.
        Bytes bytes = good;
        item.change(bytes);
        EXPECT_FALSE(validates(bytes, item.expected)) << item.what;
    }
}

TEST(WAV, HugeExpectedCountsCannotWrapAround) {
    const Bytes good = WAV::encode(std::vector<std::int16_t>(1, 0));
    // Computing the file size as 44 + 2 × count in 64 bits would overflow for these counts, yet
    // they must still be refused.
    EXPECT_FALSE(validates(good, std::numeric_limits<std::int64_t>::max()));
    EXPECT_FALSE(validates(good, (std::int64_t{1} << 62) + 1));
    // Ten bytes are too few for any header.
    EXPECT_FALSE(validates(Bytes(10, 0), 1));
}

}  // namespace varnelo
