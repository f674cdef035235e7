/*
 * Reads and writes the transcript appearance preferences in `UserPreferences` and tells
 * subscribers after each write. Getters read the store on every call, keeping no copy, so the next
 * getter returns whatever `save` wrote.
 */
#include "VarneloApp/viewmodel/results/TranscriptAppearance.hpp"

#include "MeetingCore/JsonCoding.hpp"

#include <optional>
#include <string>

namespace varnelo {
namespace {

template <class E>
E storedOption(const UserPreferences& preferences, const char* key, E fallback) {
    const std::optional<std::string> stored = preferences.string(key);
    if (!stored) return fallback;
    return fromStoredName<E>(*stored).value_or(fallback);
}

}  // namespace

TranscriptTimestampMode TranscriptAppearance::timestampMode() const {
    return storedOption(preferences_, timestampModeKey, TranscriptTimestampMode::elapsed);
}

void TranscriptAppearance::setTimestampMode(TranscriptTimestampMode mode) {
    save(timestampModeKey, std::string(storedName(mode)));
}

bool TranscriptAppearance::highlightSpeakers() const {
    // Any stored value other than exactly "false", or none at all, reads as true.
    return preferences_.string(highlightSpeakersKey) != "false";
}

void TranscriptAppearance::setHighlightSpeakers(bool highlight) {
    save(highlightSpeakersKey, highlight ? "true" : "false");
}

SpeakerColorPreset TranscriptAppearance::personalColor() const {
    return storedOption(preferences_, personalColorKey, SpeakerColorPreset::sage);
}

void TranscriptAppearance::setPersonalColor(SpeakerColorPreset preset) {
    save(personalColorKey, std::string(storedName(preset)));
}

ChangeObservers::Subscription TranscriptAppearance::observe(ChangeObservers::Observer observer) {
    return observers_.subscribe(std::move(observer));
}

void TranscriptAppearance::save(const char* key, const std::string& value) {
    // Writing before notifying means observers already read the new value.
    preferences_.setString(key, value);
    observers_.notify();
}

}  // namespace varnelo
