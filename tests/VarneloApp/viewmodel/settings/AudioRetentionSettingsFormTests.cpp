/*
 * Tests the audio retention form, which holds an enabled flag and a typed day count. load() fills
 * the form from a policy. save() parses the typed text and hands the result to the recorder view
 * model, which checks the range and writes "audio-retention.json" in the data folder. The message
 * text tells the user whether the save worked.
 */
#include "support/app/RecorderHarness.hpp"

#include "MeetingCore/WorkerLock.hpp"
#include "VarneloApp/viewmodel/settings/AudioRetentionSettingsForm.hpp"
#include "support/FileTree.hpp"

#include <gtest/gtest.h>

namespace varnelo::test {
namespace {

// Message for whole numbers outside 1 to 36500.
constexpr const char* outOfRange = "Bitte 1 bis 36500 Tage oder „Nie“ wählen.";
// Message for text that does not parse as a whole number, including values too large to fit.
constexpr const char* notANumber = "Bitte eine ganze Anzahl Tage eingeben.";

TEST(AudioRetentionSettingsForm, LoadsTheSettingInForce) {
    AudioRetentionSettingsForm form;
    // A default policy shows retention off, with "30" ready in the day field.
    form.load(AudioRetentionPolicy{});
    EXPECT_FALSE(form.enabled());
    EXPECT_EQ(form.days(), "30");
    form.load(AudioRetentionPolicy{14});
    EXPECT_TRUE(form.enabled());
    EXPECT_EQ(form.days(), "14");
}

TEST(AudioRetentionSettingsForm, SavesWholeNumbersThroughTheViewModelWhichChecksTheRange) {
    RecorderHarness harness;
    RecorderViewModel& model = harness.make();
    const auto file = harness.dataFolder() / "audio-retention.json";
    const struct {
        const char* typed;
        const char* message;
        const char* stored;  // the file afterwards
    } cases[] = {
        {" 45 ", "Gespeichert.", R"({"days":45})"},
        {"+7", "Gespeichert.", R"({"days":7})"},
        {"1", "Gespeichert.", R"({"days":1})"},
        {"36500", "Gespeichert.", R"({"days":36500})"},
        {"0", outOfRange, R"({"days":36500})"},
        {"-3", outOfRange, R"({"days":36500})"},
        {"36501", outOfRange, R"({"days":36500})"},
        {"99999999999999999999", notANumber, R"({"days":36500})"},
        {"7,5", notANumber, R"({"days":36500})"},
        {"7.5", notANumber, R"({"days":36500})"},
        {"sieben", notANumber, R"({"days":36500})"},
        {"", notANumber, R"({"days":36500})"},
        {"+-3", notANumber, R"({"days":36500})"},
        {"- 3", notANumber, R"({"days":36500})"},
    };
    // The cases run in order on one form: after "36500" is accepted, every refused case expects
    // the file to still hold 36500, because refused input never overwrites it.
    AudioRetentionSettingsForm form;
    form.setEnabled(true);
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.typed);
        // Surrounding spaces and a leading "+" are accepted, while "+-3", "- 3", decimals in
        // either notation and text are not numbers.
        form.setDays(testCase.typed);
        form.save(model);
        EXPECT_EQ(form.message(), testCase.message);
        EXPECT_EQ(fileContent(file), testCase.stored);
    }
    EXPECT_EQ(model.retention().policy(), AudioRetentionPolicy{36500});

    // "Nie" saves no days, whatever the hidden field holds.
    form.setEnabled(false);
    form.setDays("kaputt");
    form.save(model);
    EXPECT_EQ(form.message(), "Gespeichert.");
    EXPECT_EQ(fileContent(file), "{}");
    EXPECT_EQ(model.retention().policy(), AudioRetentionPolicy{});
}

TEST(AudioRetentionSettingsForm, WithoutTheJobDatabaseSavingSaysSo) {
    RecorderHarness harness;
    std::filesystem::create_directories(harness.dataFolder());
    // Another process holding the application lock on the data folder keeps the model from opening
    // its job database, so saving reports that the library is unavailable.
    const WorkerLock otherApp(harness.dataFolder(), WorkerLock::Purpose::application);
    RecorderViewModel& model = harness.make();
    AudioRetentionSettingsForm form;
    form.setEnabled(true);
    form.setDays("7");
    form.save(model);
    EXPECT_EQ(form.message(), "Bibliothek nicht verfügbar.");
}

}  // namespace
}  // namespace varnelo::test
