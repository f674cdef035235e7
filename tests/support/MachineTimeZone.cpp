/*
 * Swaps ICU's default time zone for a scope: the constructor keeps a copy of the current default
 * in Saved and installs the named zone; the destructor installs the kept copy again.
 */
#include "support/MachineTimeZone.hpp"

#include <unicode/timezone.h>

#include <stdexcept>
#include <string>

namespace varnelo::test {

struct MachineTimeZone::Saved {
    std::unique_ptr<icu::TimeZone> zone;
};

MachineTimeZone::MachineTimeZone(std::string_view identifier)
    : saved_(std::make_unique<Saved>(Saved{std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault())})) {
    const icu::UnicodeString name = icu::UnicodeString::fromUTF8(
        icu::StringPiece(identifier.data(), static_cast<std::int32_t>(identifier.size())));
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(name));
    icu::UnicodeString resolved;
    // ICU gives an "Etc/Unknown" zone, not null, for a name it does not know, so that ID marks a
    // bad identifier.
    if (zone->getID(resolved) == UNICODE_STRING_SIMPLE("Etc/Unknown")) {
        throw std::invalid_argument("unknown time zone " + std::string(identifier));
    }
    // adoptDefault takes ownership of the zone, hence release.
    icu::TimeZone::adoptDefault(zone.release());
}

MachineTimeZone::~MachineTimeZone() { icu::TimeZone::adoptDefault(saved_->zone.release()); }

}  // namespace varnelo::test
