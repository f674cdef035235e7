#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace varnelo {

// A 128-bit identifier. Its canonical text is 36 characters, 8-4-4-4-12 upper-case
// hexadecimal digits joined by hyphens; that text names meeting and chunk folders, so
// every writer uses `text()` and readers accept either letter case.
class Uuid {
public:
    using Octets = std::array<std::uint8_t, 16>;

    // The nil identifier (all zero).
    constexpr Uuid() = default;
    constexpr explicit Uuid(const Octets& octets) : octets_(octets) {}

    // A fresh random (version 4) identifier from the kernel's random source.
    static Uuid random();
    // The identifier written as 8-4-4-4-12 hexadecimal digits in either case; no value for
    // any other text (no braces, no surrounding blanks, no missing hyphens).
    static std::optional<Uuid> parse(std::string_view text);

    std::string text() const;
    const Octets& octets() const noexcept { return octets_; }

    auto operator<=>(const Uuid&) const = default;

    nlohmann::json toJson() const;
    static Uuid fromJson(const nlohmann::json& json);

private:
    Octets octets_{};
};

}  // namespace varnelo

template <>
struct std::hash<varnelo::Uuid> {
    std::size_t operator()(const varnelo::Uuid& uuid) const noexcept {
        std::size_t value = 0;
        for (std::uint8_t octet : uuid.octets()) {
            value = value * 131 + octet;
        }
        return value;
    }
};
