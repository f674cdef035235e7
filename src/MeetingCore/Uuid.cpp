/*
 * Converts 128-bit identifiers between octets, canonical hyphenated text and JSON, and makes
 * random version-4 identifiers from getrandom. parse reads 32 hexadecimal digits into octets while
 * requiring hyphens at four fixed offsets; text writes the octets back in upper case with a hyphen
 * before octets 4, 6, 8 and 10, so text() of a parsed value is the upper-case form of its input.
 * fromJson checks that the value is a string and then relies on parse.
 */
#include "MeetingCore/Uuid.hpp"

#include "MeetingCore/JsonCodingError.hpp"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace varnelo {
namespace {

constexpr std::size_t canonicalLength = 36;

// These are the offsets where the 8-4-4-4-12 digit groups meet in the 36-character text.
bool isHyphenPosition(std::size_t index) {
    return index == 8 || index == 13 || index == 18 || index == 23;
}

std::optional<std::uint8_t> hexValue(char digit) {
    if (digit >= '0' && digit <= '9') return static_cast<std::uint8_t>(digit - '0');
    if (digit >= 'a' && digit <= 'f') return static_cast<std::uint8_t>(digit - 'a' + 10);
    if (digit >= 'A' && digit <= 'F') return static_cast<std::uint8_t>(digit - 'A' + 10);
    return std::nullopt;
}

void fillRandom(Uuid::Octets& octets) {
    std::size_t filled = 0;
    while (filled < octets.size()) {
        // getrandom may return fewer bytes than asked or fail with EINTR on a signal, so the loop
        // retries and continues from the filled count until all 16 octets are set.
        const ssize_t got = ::getrandom(octets.data() + filled, octets.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "Zufallszahlen nicht verfügbar");
        }
        filled += static_cast<std::size_t>(got);
    }
}

}  // namespace

Uuid Uuid::random() {
    Octets octets;
    fillRandom(octets);
    octets[6] = static_cast<std::uint8_t>((octets[6] & 0x0F) | 0x40);  // version 4
    octets[8] = static_cast<std::uint8_t>((octets[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Uuid(octets);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != canonicalLength) return std::nullopt;
    Octets octets{};
    std::size_t nibble = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (isHyphenPosition(index)) {
            if (text[index] != '-') return std::nullopt;
            continue;
        }
        const auto value = hexValue(text[index]);
        if (!value) return std::nullopt;
        // Even nibble indexes fill the high half of an octet and odd ones the low half, ORed into
        // octets that start at zero; e.g. "a5" gives 0xA0 from nibble 0, then nibble 1 adds 5 for
        // 0xA5.
        octets[nibble / 2] = static_cast<std::uint8_t>(octets[nibble / 2] | (nibble % 2 == 0 ? *value << 4 : *value));
        ++nibble;
    }
    return Uuid(octets);
}

std::string Uuid::text() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(canonicalLength);
    for (std::size_t index = 0; index < octets_.size(); ++index) {
        if (index == 4 || index == 6 || index == 8 || index == 10) text += '-';
        text += digits[octets_[index] >> 4];
        text += digits[octets_[index] & 0x0F];
    }
    return text;
}

nlohmann::json Uuid::toJson() const {
    return text();
}

Uuid Uuid::fromJson(const nlohmann::json& json) {
    if (!json.is_string()) throw JsonCodingError::reading("ist keine Zeichenkette.");
    const auto uuid = parse(json.get_ref<const std::string&>());
    if (!uuid) throw JsonCodingError::reading("ist keine gültige UUID.");
    return *uuid;
}

}  // namespace varnelo
