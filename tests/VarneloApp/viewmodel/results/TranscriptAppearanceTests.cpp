/*
 * Checks that TranscriptAppearance reads the timestamp mode, speaker highlighting and personal
 * speaker colour from user preferences, and writes them back. Missing or unrecognised stored
 * strings read as defaults. Each setter stores its choice by name under a fixed key, then tells
 * observers. The display wraps an in-memory preference store, and the first test edits that store
 * directly to show that every getter reads the current stored value.
 */
#include "VarneloApp/viewmodel/results/TranscriptAppearance.hpp"

#include "MeetingCore/JsonCoding.hpp"
#include "support/InMemoryUserPreferences.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace varnelo {
namespace {

TEST(TranscriptAppearance, MissingOrUnknownValuesReadAsTheDefaults) {
    test::InMemoryUserPreferences preferences;
    const TranscriptAppearance display(preferences);
    EXPECT_EQ(display.timestampMode(), TranscriptTimestampMode::elapsed);
    EXPECT_TRUE(display.highlightSpeakers());
    EXPECT_EQ(display.personalColor(), SpeakerColorPreset::sage);

    // The store is replaced after the display was built. The getters still return the defaults, so
    // a capitalised "Clock" is not taken for the stored name "clock" written below, and "nein" is
    // not taken as a boolean.
    preferences.values = {{"transcriptTimestampMode", "Clock"},
                          {"highlightTranscriptSpeakers", "nein"},
                          {"personalSpeakerColor", "purple"}};
    EXPECT_EQ(display.timestampMode(), TranscriptTimestampMode::elapsed);
    EXPECT_TRUE(display.highlightSpeakers());
    EXPECT_EQ(display.personalColor(), SpeakerColorPreset::sage);
}

TEST(TranscriptAppearance, ChoicesAreStoredByTheirNamesAndEachSavedOneIsAnnounced) {
    test::InMemoryUserPreferences preferences;
    TranscriptAppearance display(preferences);
    // What an observer reads when it is told: the choice is saved before anyone hears of it.
    std::vector<std::string> heard;
    // The observer builds one line from the getters each time it is called, so every entry shows
    // what was already saved when the notice went out. The subscription keeps the observer
    // registered for the rest of the test.
    const auto subscription = display.observe([&] {
        heard.push_back(std::string(storedName(display.timestampMode())) + " " +
                        (display.highlightSpeakers() ? "true" : "false") + " " +
                        std::string(storedName(display.personalColor())));
    });
    display.setTimestampMode(TranscriptTimestampMode::clock);
    display.setHighlightSpeakers(false);
    display.setPersonalColor(SpeakerColorPreset::slate);
    EXPECT_EQ(preferences.values, (std::map<std::string, std::string>{{"transcriptTimestampMode", "clock"},
                                                                      {"highlightTranscriptSpeakers", "false"},
                                                                      {"personalSpeakerColor", "slate"}}));
    EXPECT_EQ(display.timestampMode(), TranscriptTimestampMode::clock);
    EXPECT_FALSE(display.highlightSpeakers());
    EXPECT_EQ(display.personalColor(), SpeakerColorPreset::slate);
    // Three setter calls give exactly three entries, each holding every choice made so far. The
    // second, "clock false sage", has the new highlight value and the colour that is still the
    // default.
    EXPECT_EQ(heard, (std::vector<std::string>{"clock true sage", "clock false sage", "clock false slate"}));
}

}  // namespace
}  // namespace varnelo
