/*
 * Builds the model-hub settings from environment variables. Each variable that is unset, empty or
 * unusable keeps the struct's default for its field.
 */
#include "VarneloApp/processing/ModelHubSettings.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace varnelo {
namespace {

// An unset variable and one set to the empty string both count as absent, so either one keeps the
// default.
std::optional<std::string_view> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string_view(value);
}

// Accepts only text that is wholly a decimal number of at least 1. For example, "30" gives 30,
// while "30s", "0", "-5", " 30" and a number too large for long give no value.
std::optional<long> positiveWholeNumber(std::string_view text) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

}  // namespace

ModelHubSettings ModelHubSettings::fromEnvironment() {
    ModelHubSettings settings;
    if (const auto host = variable(hostVariable)) settings.host = std::string(*host);
    if (const auto file = variable(certificateAuthoritiesVariable)) settings.certificateAuthorities = std::filesystem::path(*file);
    if (const auto stall = variable(stallSecondsVariable)) {
        if (const auto seconds = positiveWholeNumber(*stall)) settings.stallTimeout = std::chrono::seconds(*seconds);
    }
    return settings;
}

}  // namespace varnelo
