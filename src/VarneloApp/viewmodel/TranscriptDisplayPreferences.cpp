/*
 * Reads and writes the three transcript display settings as strings in UserPreferences. The
 * timestamp mode and the personal colour go through the stored-name conversions in both
 * directions, falling back to a default when the key is missing or its name is unknown. The
 * speaker highlight is kept as the literal text "true" or "false".
 */
#include "VarneloApp/viewmodel/TranscriptDisplayPreferences.hpp"

#include "MeetingCore/JsonCoding.hpp"

#include <optional>
#include <string>

namespace varnelo {
namespace {

template <class E>
E storedOption(const UserPreferences& preferences, const char* key, E fallback) {
    const std::optional<std::string> stored = preferences.string(key);
    // A missing key and a stored name that fromStoredName does not recognise both give the
    // fallback, so a stale or misspelt value never reaches the caller as an error.
    if (!stored) return fallback;
    return fromStoredName<E>(*stored).value_or(fallback);
}

template <class E>
void storeOption(UserPreferences& preferences, const char* key, E value) {
    // The write uses the same stored name that storedOption parses, so a value written here always
    // reads back as itself.
    preferences.setString(key, std::string(storedName(value)));
}

}  // namespace

bool TranscriptDisplayPreferences::isDisplayKey(std::string_view key) {
    return key == timestampModeKey || key == highlightSpeakersKey || key == personalColorKey;
}

TranscriptTimestampMode TranscriptDisplayPreferences::timestampMode(const UserPreferences& preferences) {
    return storedOption(preferences, timestampModeKey, TranscriptTimestampMode::elapsed);
}

void TranscriptDisplayPreferences::setTimestampMode(UserPreferences& preferences, TranscriptTimestampMode mode) {
    storeOption(preferences, timestampModeKey, mode);
}

bool TranscriptDisplayPreferences::highlightSpeakers(const UserPreferences& preferences) {
    // Only the exact text "false" turns highlighting off. A missing key (an empty optional
    // compares unequal) or any other text, such as "no", reads as true.
    return preferences.string(highlightSpeakersKey) != "false";
}

void TranscriptDisplayPreferences::setHighlightSpeakers(UserPreferences& preferences, bool highlight) {
    preferences.setString(highlightSpeakersKey, highlight ? "true" : "false");
}

SpeakerColorPreset TranscriptDisplayPreferences::personalColor(const UserPreferences& preferences) {
    return storedOption(preferences, personalColorKey, SpeakerColorPreset::sage);
}

void TranscriptDisplayPreferences::setPersonalColor(UserPreferences& preferences, SpeakerColorPreset preset) {
    storeOption(preferences, personalColorKey, preset);
}

}  // namespace varnelo
