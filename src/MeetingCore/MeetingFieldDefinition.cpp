/*
 * Validates the library's custom field definitions and codes each one to and from JSON.
 * `validated` trims each name and derives a folded comparison key from it. It rejects the whole
 * list with the same fixed message on the first problem found. Reserved words are folded the same
 * way before comparison, so the check does not depend on how they are spelled in the table.
 */
#include "MeetingCore/MeetingFieldDefinition.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include <algorithm>
#include <set>

namespace varnelo {
namespace {

MeetingError invalidDefinitions() {
    return MeetingError::invalidData(
        "Bis zu 20 eindeutige Feldnamen mit 1–60 Zeichen verwenden. Teilnehmer, Datum, Uhrzeit und "
        "Inhaltsüberschriften sind bereits reserviert.");
}

// Folds case and diacritics under German rules; names and reserved words both go through it.
std::string comparisonKey(std::string_view name) {
    return UnicodeText::foldedIgnoringCaseAndDiacritics(name, UnicodeText::Locale::german);
}

bool isReserved(const std::string& key) {
    // The six reserved words are folded again for every definition checked.
    return std::any_of(MeetingFieldDefinition::reservedNames.begin(), MeetingFieldDefinition::reservedNames.end(),
                       [&](std::string_view reserved) { return comparisonKey(reserved) == key; });
}

// Counts characters, not bytes. A name of spaces only trims to empty and fails with zero
// characters.
bool acceptableName(const std::string& trimmedName) {
    const std::size_t characters = UnicodeText::characterCount(trimmedName);
    return characters >= 1 && characters <= MeetingFieldDefinition::maximumNameCharacters &&
           !UnicodeText::containsLineBreak(trimmedName);
}

}  // namespace

std::vector<MeetingFieldDefinition> MeetingFieldDefinition::validated(
    const std::vector<MeetingFieldDefinition>& definitions) {
    // The count is checked first, so 21 definitions fail even when each one is acceptable.
    if (definitions.size() > maximumDefinitions) throw invalidDefinitions();
    std::vector<MeetingFieldDefinition> trimmed;
    std::set<Uuid> ids;
    std::set<std::string> keys;
    for (const MeetingFieldDefinition& definition : definitions) {
        MeetingFieldDefinition cleaned{definition.id, UnicodeText::trimmed(definition.name)};
        const std::string key = comparisonKey(cleaned.name);
        // Keys are built from trimmed names, so " Kunde" and "kunde" collide. Every failure throws
        // the same error, so the order of the tests does not change the outcome.
        if (!ids.insert(cleaned.id).second || !keys.insert(key).second || !acceptableName(cleaned.name) ||
            isReserved(key)) {
            throw invalidDefinitions();
        }
        trimmed.push_back(std::move(cleaned));
    }
    // A new list is returned; the input is left as it was.
    return trimmed;
}

Json MeetingFieldDefinition::toJson() const {
    return {{"id", encodeJson(id)}, {"name", name}};
}

MeetingFieldDefinition MeetingFieldDefinition::fromJson(const Json& json) {
    return {requireKey<Uuid>(json, "id"), requireKey<std::string>(json, "name")};
}

}  // namespace varnelo
