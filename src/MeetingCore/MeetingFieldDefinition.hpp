#pragma once

#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/Uuid.hpp"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// A custom field defined for the whole library ("Kunde", "Projektnummer"); every meeting may
// carry a value for it (MeetingFieldValue with the same id). Identified by its id.
struct MeetingFieldDefinition {
    static constexpr std::size_t maximumDefinitions = 20;
    static constexpr std::size_t maximumNameCharacters = 60;
    // Names the meeting views and export texts show already (participants, date, time and the
    // content headings); compared after folding, so "Datüm" is taken as well.
    static constexpr std::array<std::string_view, 6> reservedNames{"teilnehmer", "datum",      "uhrzeit",
                                                                   "notizen",    "transkript", "zusammenfassung"};

    Uuid id;
    std::string name;

    bool operator==(const MeetingFieldDefinition&) const = default;

    // The definitions with their names trimmed, ids and order kept. Throws MeetingError
    // invalidData "Bis zu 20 eindeutige Feldnamen mit 1–60 Zeichen verwenden. Teilnehmer, Datum,
    // Uhrzeit und Inhaltsüberschriften sind bereits reserviert." for more than 20 definitions,
    // a repeated id, a trimmed name that is empty, longer than 60 characters or holds a line
    // break, and names that are equal to each other or to a reserved name when case and
    // diacritics are ignored under German rules.
    static std::vector<MeetingFieldDefinition> validated(const std::vector<MeetingFieldDefinition>& definitions);

    Json toJson() const;
    static MeetingFieldDefinition fromJson(const Json& json);
};

}  // namespace varnelo
