/*
 * Tests SpeechConfiguration: validation of model, language, boost and phrases; merging a meeting's
 * phrases into defaults; and reading and writing the per-meeting and default files. Validation
 * either returns a copy with trimmed, deduplicated phrases or throws an invalid-data MeetingError
 * carrying one of the two messages below. Malformed JSON throws JsonCodingError instead. The
 * helpers reduce each outcome to comparable text.
 */
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/SpeechConfiguration.hpp"

#include "support/Failures.hpp"
#include "support/JsonRecordChecks.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace varnelo {
namespace {

// Message for a value outside the allowed set: boost, language or phrase count.
const std::string outOfRange = "Bitte Deutsch oder Automatisch, Stärke 1–3 und höchstens 100 Begriffe wählen.";
// Message for a single phrase that is too long or holds a tab or zero-width joiner inside.
const std::string badPhrase = "Ein Begriff darf maximal 100 Zeichen und keine Steuerzeichen enthalten.";
const Uuid meeting = *Uuid::parse("3F2504E0-4F89-41D3-9A0C-0305E82C3301");

// A nemotron, de-DE configuration, the same shape as the initial defaults.
SpeechConfiguration german(std::vector<std::string> phrases, float boost = 2.0f) {
    return {SpeechModel::nemotron, "de-DE", std::move(phrases), boost};
}

std::vector<std::string> numbered(const std::string& prefix, int count) {
    std::vector<std::string> phrases;
    for (int index = 0; index < count; ++index) phrases.push_back(prefix + std::to_string(index));
    return phrases;
}

std::vector<std::string> concatenated(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::string bracketed(const std::vector<std::string>& phrases) {
    std::string joined;
    // Puts "|" only between phrases, so {"a","b"} gives "[a|b]" and no phrases give "[]".
    for (const std::string& phrase : phrases) joined += (joined.empty() ? "" : "|") + phrase;
    return "[" + joined + "]";
}

// The cleaned phrases as "[a|b]", or the message of the failure.
std::string outcome(const std::function<SpeechConfiguration()>& action) {
    return test::resultOrMeetingError(MeetingError::Kind::invalidData, [&] { return bracketed(action().phrases); });
}

void writeMeetingFile(const test::TempDirectory& root, const std::string& text) {
    // Creates the meeting's folder first so the file has a parent directory to be written into.
    std::filesystem::create_directories(root / "Meetings" / meeting.text());
    DurableFiles::replaceAtomically(SpeechConfiguration::sessionURL(meeting, root.path()), bytesOf(text));
}

}  // namespace

TEST(SpeechConfiguration, ValidationChecksRangesAndCleansPhrases) {
    // 101 blank phrases would clean down to none, yet the count is checked first and fails.
    std::vector<std::string> manyBlanks(101, " ");
    // Boost is allowed from 1 to 3 inclusive, NaN and infinity fail, and the language must be
    // exactly de-DE or auto.
    const struct {
        const char* name;
        SpeechConfiguration given;
        std::string expected;
    } cases[] = {
        {"no phrases, German, boost 2", german({}), "[]"},
        {"automatic language", {SpeechModel::parakeet, "auto", {}, 2.0f}, "[]"},
        {"boost exactly 1", german({}, 1.0f), "[]"},
        {"boost exactly 3", german({}, 3.0f), "[]"},
        {"boost 0.99", german({}, 0.99f), outOfRange},
        {"boost 3.01", german({}, 3.01f), outOfRange},
        {"boost NaN", german({}, std::numeric_limits<float>::quiet_NaN()), outOfRange},
        {"boost infinite", german({}, std::numeric_limits<float>::infinity()), outOfRange},
        {"language de", {SpeechModel::nemotron, "de", {}, 2.0f}, outOfRange},
        {"language DE-de", {SpeechModel::nemotron, "DE-de", {}, 2.0f}, outOfRange},
        {"language en-US", {SpeechModel::nemotron, "en-US", {}, 2.0f}, outOfRange},
        {"101 phrases counted before cleaning", german(manyBlanks), outOfRange},
        {"101 phrases fail on the count before a bad phrase", german([] {
             // A too-long phrase comes first, but the 101-entry count fails before any phrase is
             // inspected.
             auto phrases = std::vector<std::string>(101, "x");
             phrases[0] = std::string(101, 'x');
             return phrases;
         }()),
         outOfRange},
        {"trimmed, blanks dropped, first spelling kept", german({"  Kickoff \n", "   ", "KICKOFF", "Roadmap", "kickoff"}),
         "[Kickoff|Roadmap]"},
        {"lower-casing, not folding", german({"ÄRGER", "ärger", "Straße", "STRASSE"}), "[ÄRGER|Straße|STRASSE]"},
        {"a tab at the ends is trimmed", german({"\tBudget\t"}), "[Budget]"},
        {"a tab inside", german({"Bud\tget"}), badPhrase},
        {"a zero-width joiner inside", german({"Bud\u200Dget"}), badPhrase},
        {"a zero-width joiner at the end is not trimmed", german({"Budget\u200D"}), badPhrase},
        {"100 characters", german({std::string(100, 'p')}), "[" + std::string(100, 'p') + "]"},
        {"101 characters", german({std::string(101, 'p')}), badPhrase},
        {"a decomposed letter counts once", german({std::string(99, 'p') + "e\u0301"}),
         "[" + std::string(99, 'p') + "e\u0301]"},
        {"100 phrases", german(numbered("Begriff ", 100)), bracketed(numbered("Begriff ", 100))},
    };
    // Duplicates are found by lower-casing: ÄRGER matches ärger, but STRASSE lowers to strasse,
    // not Straße, so both stay. Length counts characters as seen: 99 letters plus e and a
    // combining accent make 100 and are accepted. Only whitespace is trimmed, so a zero-width
    // joiner at an end stays and fails.
    for (const auto& c : cases) EXPECT_EQ(outcome([&] { return c.given.validated(); }), c.expected) << c.name;
}

TEST(SpeechConfiguration, MeetingPhrasesAreAppendedWhenNew) {
    const struct {
        const char* name;
        SpeechConfiguration defaults;
        std::vector<std::string> meetingPhrases;
        std::string expected;
    } cases[] = {
        {"only new phrases, in order", german({"Budget"}), {"budget", " Roadmap ", "ROADMAP"}, "[Budget|Roadmap]"},
        {"60 and 50 new phrases are too many", german(numbered("Alt ", 60)), numbered("Neu ", 50), outOfRange},
        {"60 and 50 phrases of which 45 known fit", german(numbered("Alt ", 60)),
         concatenated(numbered("ALT ", 45), numbered("Neu ", 5)),
         bracketed(concatenated(numbered("Alt ", 60), numbered("Neu ", 5)))},
        {"60 and 40 new phrases fill the list", german(numbered("Alt ", 60)), numbered("Neu ", 40),
         bracketed(concatenated(numbered("Alt ", 60), numbered("Neu ", 40)))},
        {"101 meeting phrases", german({}), std::vector<std::string>(101, "x"), outOfRange},
        {"a bad meeting phrase", german({"Budget"}), {"Road\tmap"}, badPhrase},
        {"defaults out of range", german({"Budget"}, 5.0f), {"Roadmap"}, outOfRange},
    };
    // Meeting phrases are cleaned and appended only when not already present. The 100 limit
    // applies to the merged list, so 60 defaults plus 45 known and 5 new phrases fit, while 60
    // plus 50 new fail. A raw meeting list of 101 fails before deduplication, and invalid defaults
    // make the merge fail.
    for (const auto& c : cases) {
        EXPECT_EQ(outcome([&] { return c.defaults.addingMeetingPhrases(c.meetingPhrases); }), c.expected) << c.name;
    }
    const SpeechConfiguration joined = SpeechConfiguration{SpeechModel::parakeet, "auto", {"Budget"}, 1.5f}
                                           .addingMeetingPhrases({"Roadmap"});
    // The merge keeps the defaults' model, language and boost.
    EXPECT_EQ(joined, (SpeechConfiguration{SpeechModel::parakeet, "auto", {"Budget", "Roadmap"}, 1.5f}));
}

TEST(SpeechConfiguration, ForSessionReadsTheMeetingsOwnCopy) {
    const test::TempDirectory root;
    EXPECT_EQ(SpeechConfiguration::sessionURL(meeting, root.path()),
              root / "Meetings" / "3F2504E0-4F89-41D3-9A0C-0305E82C3301" / "speech-configuration.json");

    // A meeting recorded before the file existed.
    EXPECT_EQ(SpeechConfiguration::forSession(meeting, root.path()),
              (SpeechConfiguration{SpeechModel::parakeet, "auto", {}, 2.0f}));
    // With no meeting file, forSession returns the legacy configuration: parakeet, automatic
    // language, no phrases, boost 2.
    EXPECT_EQ(SpeechConfiguration::legacy(), SpeechConfiguration::forSession(meeting, root.path()));

    writeMeetingFile(root, R"({"boost":2.5,"language":"de-DE","model":"nemotron","phrases":["Budget"," budget","Q3"]})");
    // Phrases are cleaned on reading, so " budget" is dropped as a repeat of Budget.
    EXPECT_EQ(SpeechConfiguration::forSession(meeting, root.path()), german({"Budget", "Q3"}, 2.5f));

    writeMeetingFile(root, R"({"boost":2,"language":"fr-FR","model":"nemotron","phrases":[]})");
    // A well-formed file with an unsupported language fails validation, not JSON decoding.
    EXPECT_EQ(test::meetingErrorOf(MeetingError::Kind::invalidData, [&] { SpeechConfiguration::forSession(meeting, root.path()); }), outOfRange);

    writeMeetingFile(root, R"({"language":"de-DE","model":"nemotron","phrases":[]})");
    // A missing boost or an unknown model name is a decoding error, not a validation message.
    EXPECT_THROW(SpeechConfiguration::forSession(meeting, root.path()), JsonCodingError);

    writeMeetingFile(root, R"({"boost":2,"language":"de-DE","model":"whisper","phrases":[]})");
    EXPECT_THROW(SpeechConfiguration::forSession(meeting, root.path()), JsonCodingError);

    // Refused by its size before anything is read.
    std::filesystem::resize_file(SpeechConfiguration::sessionURL(meeting, root.path()), 67'108'865);
    EXPECT_EQ(test::meetingErrorOf(MeetingError::Kind::invalidData, [&] { SpeechConfiguration::forSession(meeting, root.path()); }),
              "Ergebnisdatei ist zu groß.");

    // Something that is there but cannot be read is an error, not a meeting without a file.
    std::filesystem::remove(SpeechConfiguration::sessionURL(meeting, root.path()));
    std::filesystem::create_directory(SpeechConfiguration::sessionURL(meeting, root.path()));
    // A directory at the file's path surfaces as std::system_error from the filesystem layer.
    EXPECT_THROW(SpeechConfiguration::forSession(meeting, root.path()), std::system_error);
}

TEST(SpeechConfiguration, DefaultsFile) {
    const test::TempDirectory root;
    // Without a defaults file, loadDefaults returns the initial defaults.
    EXPECT_EQ(SpeechConfiguration::loadDefaults(root.path()), german({}));
    EXPECT_EQ(SpeechConfiguration::initialDefaults(), german({}));

    // Saving returns the cleaned configuration that it writes.
    EXPECT_EQ(german({" Budget ", "budget"}, 1.1f).saveAsDefaults(root.path()), german({"Budget"}, 1.1f));
    // The file is compact JSON with keys in alphabetical order, and 1.1f is written in its
    // shortest form as 1.1.
    EXPECT_EQ(textOf(DurableFiles::readFile(root / "speech-defaults.json")),
              R"({"boost":1.1,"language":"de-DE","model":"nemotron","phrases":["Budget"]})");
    EXPECT_EQ(SpeechConfiguration::loadDefaults(root.path()), german({"Budget"}, 1.1f));

    EXPECT_EQ(test::meetingErrorOf(MeetingError::Kind::invalidData, [&] { german({}, 0.5f).saveAsDefaults(root.path()); }), outOfRange);
    // A failed save leaves the earlier defaults file untouched.
    EXPECT_EQ(SpeechConfiguration::loadDefaults(root.path()), german({"Budget"}, 1.1f));

    DurableFiles::replaceAtomically(root / "speech-defaults.json",
                                    bytesOf(R"({"boost":2,"language":"de-DE","model":"nemotron","phrases":["a\tb"]})"));
    // Loading defaults validates too, so a file written directly with a tab inside a phrase is
    // refused.
    EXPECT_EQ(test::meetingErrorOf(MeetingError::Kind::invalidData, [&] { SpeechConfiguration::loadDefaults(root.path()); }), badPhrase);
}

TEST(SpeechConfiguration, JsonFilesRoundTripByteForByte) {
    const std::string text = R"({"boost":2.7,"language":"auto","model":"parakeet","phrases":["Kickoff","Q3"]})";
    test::expectFileRoundTrip<SpeechConfiguration>(text);
    test::expectRequiredKeys<SpeechConfiguration>(text);
    // Stored model names are case-sensitive, a boost given as a string is refused, and 1e39
    // exceeds the float range.
    test::expectUnreadableWith<SpeechConfiguration>(text, "model", "Parakeet");
    test::expectUnreadableWith<SpeechConfiguration>(text, "boost", "2");
    test::expectUnreadableWith<SpeechConfiguration>(text, "boost", 1e39);
    // Every 32-bit boost reads back as exactly the same value.
    for (const float boost : {1.0f, 1.1f, 2.0f / 3.0f + 1.0f, 2.9999998f, 3.0f}) {
        // Values just below 3 and with repeating fractions check that the written decimals are
        // enough to recover the float.
        EXPECT_EQ(fromJsonText<SpeechConfiguration>(toJsonText(german({}, boost))).boost, boost);
    }
}

TEST(SpeechModel, NamesIdsAndFiles) {
    // allCases lists nemotron before parakeet; stored names are lower case and matched exactly.
    EXPECT_EQ(allCases<SpeechModel>(), (std::array{SpeechModel::nemotron, SpeechModel::parakeet}));
    EXPECT_EQ(storedName(SpeechModel::nemotron), "nemotron");
    EXPECT_EQ(storedName(SpeechModel::parakeet), "parakeet");
    EXPECT_EQ(fromStoredName<SpeechModel>("Nemotron"), std::nullopt);
    EXPECT_EQ(displayName(SpeechModel::nemotron), "Nemotron 3.5 ASR");
    EXPECT_EQ(displayName(SpeechModel::parakeet), "Parakeet TDT v3");
    EXPECT_EQ(catalogID(SpeechModel::nemotron), "nemotron-asr");
    EXPECT_EQ(catalogID(SpeechModel::parakeet), "asr");
    EXPECT_EQ(modelFilename(SpeechModel::nemotron), "nemotron-3.5-asr-streaming-0.6b.q8_0.gguf");
    EXPECT_EQ(modelFilename(SpeechModel::parakeet), "parakeet-tdt-0.6b-v3.q8_0.gguf");
}

}  // namespace varnelo
