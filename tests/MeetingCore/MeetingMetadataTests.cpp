/*
 * Tests the rules kept by MeetingMetadata and MeetingFieldDefinition. validated() reports bad
 * participants, field values and transcription phrases as invalidData errors with fixed messages,
 * but returns the metadata unchanged. addParticipant cleans a name and skips known ones.
 * resolving() rebuilds the field list from the current definitions, and both types round-trip
 * through JSON files. Each table-driven test turns an outcome into one string (the result, the
 * error message or noFailure), so a single EXPECT_EQ per row covers success and failure alike.
 */
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingMetadata.hpp"

#include "support/Failures.hpp"
#include "support/JsonRecordChecks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnelo {
namespace {

using test::meetingErrorOf;
using test::noFailure;

// The rows compare these messages verbatim, so a change to a message text must be made here too.
const std::string tooLong = "Meeting-Angaben sind zu lang oder ungültig.";
// Reported by MeetingFieldDefinition::validated for every kind of definition problem: count,
// repeat, reserved name, length or forbidden character.
const std::string badDefinitions =
    "Bis zu 20 eindeutige Feldnamen mit 1–60 Zeichen verwenden. Teilnehmer, Datum, Uhrzeit und "
    "Inhaltsüberschriften sind bereits reserviert.";
// tooManyPhrases covers the size of the whole phrase list; badPhrase covers a single phrase that
// breaks a rule.
const std::string tooManyPhrases = "Bitte Deutsch oder Automatisch, Stärke 1–3 und höchstens 100 Begriffe wählen.";
const std::string badPhrase = "Ein Begriff darf maximal 100 Zeichen und keine Steuerzeichen enthalten.";

// Fixed ids shared by the tests below; fieldC is the one left out of the current definitions in
// the resolving test.
const Uuid fieldA = *Uuid::parse("A0000000-0000-4000-8000-00000000000A");
const Uuid fieldB = *Uuid::parse("B0000000-0000-4000-8000-00000000000B");
const Uuid fieldC = *Uuid::parse("C0000000-0000-4000-8000-00000000000C");

// With a multi-byte piece such as "ß" or "ä", the byte length is a multiple of the character
// count, which is how the rows tell a character limit from a byte limit.
std::string repeated(const std::string& piece, std::size_t count) {
    std::string text;
    for (std::size_t index = 0; index < count; ++index) text += piece;
    return text;
}

// Builds distinct names, Person 0 upward; names(101) is one over the participant limit, and
// names(100) is the full list that refuses a newcomer.
std::vector<std::string> names(std::size_t count) {
    std::vector<std::string> result;
    for (std::size_t index = 0; index < count; ++index) result.push_back("Person " + std::to_string(index));
    return result;
}

// Only octet 15 follows the index, so the ids stay distinct for up to 256 values, which is enough
// for the 101 used here; names are Feld 0 upward.
std::vector<MeetingFieldValue> values(std::size_t count) {
    std::vector<MeetingFieldValue> result;
    for (std::size_t index = 0; index < count; ++index) {
        Uuid::Octets octets{};
        octets[15] = static_cast<std::uint8_t>(index);
        octets[14] = 1;
        result.push_back({Uuid(octets), "Feld " + std::to_string(index), "Wert"});
    }
    return result;
}

// Mirrors values(count) with the same ids and names; those names are already trimmed, so a valid
// list of them comes back from validated() unchanged.
std::vector<MeetingFieldDefinition> definitions(std::size_t count) {
    std::vector<MeetingFieldDefinition> result;
    for (const MeetingFieldValue& value : values(count)) result.push_back({value.id, value.name});
    return result;
}

// Joins the names as "[name]" pieces, so a whole validated list, order included, compares as one
// string; an empty list gives "".
std::string bracketed(const std::vector<MeetingFieldDefinition>& list) {
    std::string text;
    for (const MeetingFieldDefinition& definition : list) text += "[" + definition.name + "]";
    return text;
}

}  // namespace

// Rows sit on both sides of each limit: 100 participants of up to 100 characters, 100 field
// values, 60 characters per field name, 4000 per value, and 100 phrases of up to 100 characters.
// Characters are counted rather than bytes: 100 "u" each with a combining diaeresis make 300 bytes
// and 200 code points, yet they pass, and 4000 "ä" (8000 bytes) pass too. Participants are checked
// as stored, so a trailing space makes 101 characters and fails. The last row shows that phrase
// errors are reported first.
TEST(MeetingMetadata, ValidationEnforcesTheLimitsOfParticipantsValuesAndPhrases) {
    const struct {
        const char* name;
        MeetingMetadata metadata;
        std::string expected;
    } cases[] = {
        {"nothing at all", {}, noFailure},
        {"100 participants", {names(100), {}, std::nullopt}, noFailure},
        {"101 participants", {names(101), {}, std::nullopt}, tooLong},
        {"a participant of spaces", {{"Anna", "   "}, {}, std::nullopt}, tooLong},
        {"a participant of a line break", {{"\n"}, {}, std::nullopt}, tooLong},
        {"100 letters", {{repeated("a", 100)}, {}, std::nullopt}, noFailure},
        {"100 umlauts in decomposed form are 100 characters", {{repeated("u\xCC\x88", 100)}, {}, std::nullopt}, noFailure},
        {"100 letters and a trailing space counted as stored", {{repeated("a", 100) + " "}, {}, std::nullopt}, tooLong},
        {"100 field values", {{}, values(100), std::nullopt}, noFailure},
        {"101 field values", {{}, values(101), std::nullopt}, tooLong},
        {"two values with one id and different names", {{}, {{fieldA, "Kunde", "x"}, {fieldA, "Ort", "y"}}, std::nullopt}, tooLong},
        {"a value with an empty name", {{}, {{fieldA, "", "x"}}, std::nullopt}, tooLong},
        {"a value name of 60 characters", {{}, {{fieldA, repeated("ß", 60), "x"}}, std::nullopt}, noFailure},
        {"a value name of 61 characters", {{}, {{fieldA, repeated("ß", 61), "x"}}, std::nullopt}, tooLong},
        {"an empty value", {{}, {{fieldA, "Kunde", ""}}, std::nullopt}, noFailure},
        {"a value of 4000 characters", {{}, {{fieldA, "Notiz", repeated("ä", 4000)}}, std::nullopt}, noFailure},
        {"a value of 4001 characters", {{}, {{fieldA, "Notiz", repeated("ä", 4001)}}, std::nullopt}, tooLong},
        {"101 phrases", {{}, {}, std::vector<std::string>(101, "x")}, tooManyPhrases},
        {"a phrase with a control character", {{}, {}, std::vector<std::string>{"Kick\x01off"}}, badPhrase},
        {"a phrase of 101 characters", {{}, {}, std::vector<std::string>{repeated("x", 101)}}, badPhrase},
        {"phrases are checked before participants", {names(101), {}, std::vector<std::string>(101, "x")}, tooManyPhrases},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // validated() is called only for what it throws; meetingErrorOf gives the message of an
        // invalidData MeetingError, or noFailure when nothing is thrown.
        EXPECT_EQ(meetingErrorOf(MeetingError::Kind::invalidData, [&] { testCase.metadata.validated(); }),
                  testCase.expected);
    }
}

// validated() checks but does not normalise: it returns an equal value even where cleaning would
// change something.
TEST(MeetingMetadata, ValidationReturnsTheMetadataUnchanged) {
    const MeetingMetadata bare;
    EXPECT_EQ(bare.validated(), bare);
    EXPECT_FALSE(bare.validated().transcriptionPhrases.has_value()) << "an absent list must not become empty";

    // The phrase check would clean these (trim, one per lower-cased form); the metadata keeps them.
    const MeetingMetadata phrases{{"Anna"}, {}, std::vector<std::string>{"Varnelo", "VARNELO", " Kickoff "}};
    EXPECT_EQ(phrases.validated(), phrases);

    // Equality compares the optional itself, so an engaged empty vector is unequal to nullopt.
    const MeetingMetadata emptyList{{}, {}, std::vector<std::string>{}};
    EXPECT_NE(emptyList, bare) << "an empty phrase list differs from an absent one";
}

// Runs of spaces, tabs and line breaks collapse to one space, and both ends are trimmed. A name
// equal to a known one when case and diacritics are ignored is skipped, and the stored spelling
// stays; writing ue for ü still makes a different name. A blank name adds nothing, 150 letters are
// cut to the first 100, and a list already holding 100 names takes no more.
TEST(MeetingMetadata, AddParticipantCleansAndSkipsRepeats) {
    const struct {
        const char* name;
        std::vector<std::string> before;
        std::string added;
        std::vector<std::string> after;
    } cases[] = {
        {"white space collapses", {}, " Anna\t Maria\n\nSchmidt  ", {"Anna Maria Schmidt"}},
        {"a spelling with ue is another name", {"Mueller"}, "Müller", {"Mueller", "Müller"}},
        {"capitals of a known name", {"Müller"}, "MÜLLER", {"Müller"}},
        {"diacritics of a known name", {"Jose"}, "José", {"Jose"}},
        {"only white space", {"Anna"}, " \t\n", {"Anna"}},
        {"150 letters keep the first 100", {}, repeated("b", 150), {repeated("b", 100)}},
        {"a full list", names(100), "Neu", names(100)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Starts with no fields and no phrase list, so only the participants can change.
        MeetingMetadata metadata{testCase.before, {}, std::nullopt};
        metadata.addParticipant(testCase.added);
        EXPECT_EQ(metadata.participants, testCase.after);
    }
}

// Worked through: fieldA is defined but never filled, so it appears with an empty value. fieldB
// keeps its stored value P-17 under its current name. fieldC is no longer defined but is filled,
// so it stays under its stored name. blankDeleted is no longer defined and holds only spaces and a
// line break, so it counts as blank and is dropped.
TEST(MeetingMetadata, ResolvingFollowsTheDefinitionsAndKeepsFilledValuesOfDeletedOnes) {
    const std::vector<MeetingFieldDefinition> current{{fieldA, "Kunde"}, {fieldB, "Projektnummer (neu)"}};
    const Uuid blankDeleted = *Uuid::parse("D0000000-0000-4000-8000-00000000000D");
    const MeetingMetadata stored{{"Anna"},
                                 {{fieldC, "Firma", "Acme"},
                                  {fieldB, "Projektnummer", "P-17"},
                                  {blankDeleted, "Ort", " \n "}},
                                 std::vector<std::string>{"Acme"}};

    const MeetingMetadata resolved = stored.resolving(current);

    const std::vector<MeetingFieldValue> expected{
        {fieldA, "Kunde", ""}, {fieldB, "Projektnummer (neu)", "P-17"}, {fieldC, "Firma", "Acme"}};
    // The expected order puts the current definitions first, in their own order, followed by the
    // kept value of the deleted definition.
    EXPECT_EQ(resolved.fields, expected);
    EXPECT_EQ(resolved.participants, stored.participants);
    EXPECT_EQ(resolved.transcriptionPhrases, stored.transcriptionPhrases);
    EXPECT_EQ(resolved.resolving(current), resolved) << "resolving twice changes nothing";
}

// Unlike MeetingMetadata::validated, this check returns a cleaned list with trimmed names. It
// refuses more than 20 definitions, a repeated id, and names that are equal ignoring case or after
// trimming. It also refuses names that fold to a reserved one (Datüm folds to Datum), reserved
// headings and the participants name in any case. Blank names, more than 60 characters after
// trimming, and an inner line or paragraph separator are refused as well.
TEST(MeetingFieldDefinition, ValidationTrimsNamesAndRefusesRepeatsReservedAndOverlongNames) {
    // Gives the bracketed names of the validated list, or the invalidData message when validation
    // throws.
    const auto outcome = [](const std::vector<MeetingFieldDefinition>& given) {
        return test::resultOrMeetingError(MeetingError::Kind::invalidData,
                                          [&] { return bracketed(MeetingFieldDefinition::validated(given)); });
    };
    const struct {
        const char* name;
        std::vector<MeetingFieldDefinition> given;
        std::string expected;
    } cases[] = {
        {"no definitions", {}, ""},
        {"names are trimmed", {{fieldA, "  Kunde \n"}, {fieldB, "Ort"}}, "[Kunde][Ort]"},
        {"20 definitions", definitions(20), bracketed(definitions(20))},
        {"21 definitions", definitions(21), badDefinitions},
        {"one id twice", {{fieldA, "Kunde"}, {fieldA, "Ort"}}, badDefinitions},
        {"names equal ignoring case", {{fieldA, "Kunde"}, {fieldB, "kunde"}}, badDefinitions},
        {"names equal after trimming", {{fieldA, "Kunde"}, {fieldB, " Kunde"}}, badDefinitions},
        {"a name that folds to a reserved one", {{fieldA, "Datüm"}}, badDefinitions},
        {"a reserved heading", {{fieldA, "Zusammenfassung"}}, badDefinitions},
        {"participants in capitals", {{fieldA, "TEILNEHMER"}}, badDefinitions},
        {"an empty name", {{fieldA, "  "}}, badDefinitions},
        {"60 characters after trimming", {{fieldA, " " + repeated("x", 60) + " "}}, "[" + repeated("x", 60) + "]"},
        {"61 characters after trimming", {{fieldA, repeated("x", 61)}}, badDefinitions},
        {"a line break inside", {{fieldA, "Kunden\nnummer"}}, badDefinitions},
        {"a paragraph separator inside", {{fieldA, "Kunden\u2029nummer"}}, badDefinitions},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(outcome(testCase.given), testCase.expected);
    }
}

// One form has every key and one omits transcriptionPhrases, which is the only key allowed to be
// missing. An explicit null reads as absent, which equals the default value.
TEST(MeetingMetadata, JsonFormsRoundTripThroughAFile) {
    test::expectFileRoundTrip<MeetingMetadata>(
        R"({"fields":[{"id":"A0000000-0000-4000-8000-00000000000A","name":"Kunde","value":"Acme"}],)"
        R"("participants":["Anna","Ben"],"transcriptionPhrases":["Varnelo"]})");
    test::expectFileRoundTrip<MeetingMetadata>(R"({"fields":[],"participants":[]})");
    test::expectRequiredKeys<MeetingMetadata>(R"({"fields":[],"participants":[],"transcriptionPhrases":[]})",
                                              {"transcriptionPhrases"});
    test::expectRequiredKeys<MeetingFieldValue>(
        R"({"id":"A0000000-0000-4000-8000-00000000000A","name":"Kunde","value":"Acme"})");
    test::expectRequiredKeys<MeetingFieldDefinition>(R"({"id":"A0000000-0000-4000-8000-00000000000A","name":"Kunde"})");
    EXPECT_EQ(fromJsonText<MeetingMetadata>(R"({"fields":[],"participants":[],"transcriptionPhrases":null})"),
              MeetingMetadata{});
}

}  // namespace varnelo
