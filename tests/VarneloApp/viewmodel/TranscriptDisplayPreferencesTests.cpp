/*
 * Checks the transcript display choices. Missing stored text, or text that is not one of the known
 * names, reads as the defaults: elapsed timestamps, highlighted speakers and the sage colour. Each
 * setter stores the choice's lowercase name under its own key.
 */
#include "VarneloApp/viewmodel/TranscriptDisplayPreferences.hpp"

#include "support/InMemoryUserPreferences.hpp"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

using Preferences = TranscriptDisplayPreferences;

TEST(TranscriptDisplayPreferences, MissingOrUnknownValuesReadAsTheDefaults) {
    test::InMemoryUserPreferences preferences;
    EXPECT_EQ(Preferences::timestampMode(preferences), TranscriptTimestampMode::elapsed);
    EXPECT_TRUE(Preferences::highlightSpeakers(preferences));
    EXPECT_EQ(Preferences::personalColor(preferences), SpeakerColorPreset::sage);

    // Reading is exact. "Clock" in another letter case, a word that is not a known boolean, and a
    // colour outside the presets all fall back to the defaults instead of being matched loosely.
    preferences.values = {{"transcriptTimestampMode", "Clock"},
                          {"highlightTranscriptSpeakers", "nein"},
                          {"personalSpeakerColor", "purple"}};
    EXPECT_EQ(Preferences::timestampMode(preferences), TranscriptTimestampMode::elapsed);
    EXPECT_TRUE(Preferences::highlightSpeakers(preferences));
    EXPECT_EQ(Preferences::personalColor(preferences), SpeakerColorPreset::sage);
}

TEST(TranscriptDisplayPreferences, ChoicesAreStoredByTheirNames) {
    test::InMemoryUserPreferences preferences;
    Preferences::setTimestampMode(preferences, TranscriptTimestampMode::clock);
    Preferences::setHighlightSpeakers(preferences, false);
    Preferences::setPersonalColor(preferences, SpeakerColorPreset::slate);
    // The whole map is compared, so a setter that wrote any extra or renamed key would fail here.
    // The boolean is stored as the text "false".
    EXPECT_EQ(preferences.values, (std::map<std::string, std::string>{{"transcriptTimestampMode", "clock"},
                                                                      {"highlightTranscriptSpeakers", "false"},
                                                                      {"personalSpeakerColor", "slate"}}));
    EXPECT_EQ(Preferences::timestampMode(preferences), TranscriptTimestampMode::clock);
    EXPECT_FALSE(Preferences::highlightSpeakers(preferences));
    EXPECT_EQ(Preferences::personalColor(preferences), SpeakerColorPreset::slate);
}

}  // namespace
}  // namespace varnelo
