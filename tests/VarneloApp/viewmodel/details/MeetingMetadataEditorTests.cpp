/*
 * Tests the meeting details form. A typed participant name is cleaned before it is added, and a
 * repeat that differs only in letter case or accents, or a 101st name, is refused with one hint
 * while the typed text is kept. Custom field rows list the definitions first, then saved values
 * whose definition is gone. The static helpers return a changed copy of the metadata, while the
 * form keeps the typed name and the hint between calls.
 */
#include "VarneloApp/viewmodel/details/MeetingMetadataEditor.hpp"

#include "MeetingCore/MeetingError.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnelo {
namespace {

// The same hint is shown for a duplicate and for a full list; the form does not tell the two
// apart.
constexpr const char* hint = "Dieser Name ist bereits hinzugefügt oder die Liste ist voll.";

MeetingMetadata withParticipants(std::vector<std::string> participants) {
    MeetingMetadata metadata;
    metadata.participants = std::move(participants);
    return metadata;
}

std::vector<std::string> numbered(int count) {
    std::vector<std::string> names;
    for (int index = 0; index < count; ++index) names.push_back("Person " + std::to_string(index));
    return names;
}

TEST(MeetingMetadataEditor, AddingAParticipantAddsTheCleanedNameOrKeepsTheEntryAndHints) {
    const struct {
        const char* name;
        std::vector<std::string> before;
        std::string typed;
        std::vector<std::string> after;  // empty: nothing added
    } cases[] = {
        {"white space collapses", {}, "  Anna \t  Berg\n", {"Anna Berg"}},
        {"commas do not split", {}, "Anna, Ben,  Cem", {"Anna, Ben, Cem"}},
        {"150 letters keep their first 100", {}, std::string(150, 'x'), {std::string(100, 'x')}},
        {"another letter case is the same person", {"Anna Berg"}, "anna BERG", {}},
        {"an accent is the same person", {"Rene"}, "René", {}},
        {"a 101st participant", numbered(100), "Neu", {}},
    };
    // A fresh form per case, so no hint or text carries over. The expected list is `before` plus
    // `after`, so a refused case expects the list unchanged.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        MeetingMetadataEditor form;
        form.setParticipantName(testCase.typed);
        const MeetingMetadata before = withParticipants(testCase.before);
        const MeetingMetadata after = form.addParticipant(before);
        const bool added = !testCase.after.empty();
        std::vector<std::string> expected = testCase.before;
        expected.insert(expected.end(), testCase.after.begin(), testCase.after.end());
        EXPECT_EQ(after.participants, expected);
        // A success clears both the hint and the entry. A refusal keeps the typed text exactly as
        // typed, untrimmed.
        EXPECT_EQ(form.participantHint(), added ? "" : hint);
        EXPECT_EQ(form.participantName(), added ? "" : testCase.typed);
    }
}

TEST(MeetingMetadataEditor, TheAddButtonWantsANameAndRoomWhileReturnWantsOnlyAName) {
    MeetingMetadataEditor form;
    form.setParticipantName(" \n ");
    EXPECT_FALSE(form.canSubmitParticipant());
    EXPECT_FALSE(form.canAddParticipant({}));
    form.setParticipantName("Ben");
    // 99 names leave room for one more. At 100 the button is off, but Return is checked without
    // the list, so it still tries and then hints.
    EXPECT_TRUE(form.canAddParticipant(withParticipants(numbered(99))));
    EXPECT_FALSE(form.canAddParticipant(withParticipants(numbered(100))));
    EXPECT_TRUE(form.canSubmitParticipant()) << "Return still tries, and then hints";

    // The details the core refuses to store: the editor never makes them, the host's save says so.
    MeetingMetadata tooMany = withParticipants(numbered(101));
    try {
        // The core itself throws MeetingError for 101 participants, in line with the editor's cap
        // of 100.
        static_cast<void>(tooMany.validated());
        ADD_FAILURE() << "101 participants were accepted";
    } catch (const MeetingError& error) {
        EXPECT_EQ(error.message(), "Meeting-Angaben sind zu lang oder ungültig.");
    }
}

TEST(MeetingMetadataEditor, RemovingTakesEveryEntryOfThatTextAndKeepsTheHint) {
    MeetingMetadataEditor form;
    form.setParticipantName("anna");
    // "anna" is a case repeat of "Anna", so the add is refused and sets the hint. Removal by exact
    // text then takes both "Anna" entries, and the hint survives it.
    MeetingMetadata metadata = form.addParticipant(withParticipants({"Anna", "Ben", "Anna"}));
    metadata = MeetingMetadataEditor::withoutParticipant(metadata, "Anna");
    EXPECT_EQ(metadata.participants, std::vector<std::string>{"Ben"});
    EXPECT_EQ(form.participantHint(), hint);
}

TEST(MeetingMetadataEditor, FieldsShowDefinitionsThenSavedValuesAndWritesResolveTheWholeList) {
    const MeetingFieldDefinition customer{Uuid::random(), "Kunde"};
    const MeetingFieldDefinition project{Uuid::random(), "Projekt"};
    const Uuid removed = Uuid::random();
    const Uuid blank = Uuid::random();
    MeetingMetadata stored;
    stored.fields = {{blank, "Leer", "  "}, {removed, "Alt", "Acme"}, {project.id, "Projekt (alter Name)", "P-7"}};
    const std::vector<MeetingFieldDefinition> definitions{customer, project};

    using Row = MeetingMetadataEditor::FieldRow;
    // Definitions come first, in their order and under their current names even when the saved
    // value carries an older name. Then come saved values without a definition, flagged true. A
    // whitespace-only saved value with no definition gets no row.
    EXPECT_EQ(MeetingMetadataEditor::fieldRows(stored, definitions),
              (std::vector<Row>{{customer.id, "Kunde", "", false}, {project.id, "Projekt", "P-7", false},
                                {removed, "Alt", "Acme", true}}));
    EXPECT_EQ(MeetingMetadataEditor::fieldValue(stored, definitions, project.id), "P-7");
    EXPECT_EQ(MeetingMetadataEditor::fieldValue(stored, definitions, blank), "");

    const MeetingMetadata typed =
        MeetingMetadataEditor::withFieldValue(stored, definitions, customer.id, std::string(4500, 'k'));
    // Writing any field rebuilds the whole list in row order. The 4500-character entry is cut to
    // 4000, the project takes the definition's name, and the blank value is dropped.
    EXPECT_EQ(typed.fields, (std::vector<MeetingFieldValue>{{customer.id, "Kunde", std::string(4000, 'k')},
                                                            {project.id, "Projekt", "P-7"},
                                                            {removed, "Alt", "Acme"}}));

    // Emptying a saved field keeps it until the next write, which drops it.
    const MeetingMetadata emptied = MeetingMetadataEditor::withFieldValue(typed, definitions, removed, " ");
    EXPECT_EQ(emptied.fields.back(), (MeetingFieldValue{removed, "Alt", " "}));
    EXPECT_EQ(MeetingMetadataEditor::fieldRows(emptied, definitions).size(), 2u);
    const MeetingMetadata next = MeetingMetadataEditor::withFieldValue(emptied, definitions, customer.id, "");
    EXPECT_EQ(next.fields, (std::vector<MeetingFieldValue>{{customer.id, "Kunde", ""}, {project.id, "Projekt", "P-7"}}));
}

TEST(MeetingMetadataEditor, WordsReadAbsentAsEmptyAndAreWrittenAsAList) {
    MeetingMetadata metadata;
    EXPECT_TRUE(MeetingMetadataEditor::phrases(metadata).empty());
    const MeetingMetadata emptied = MeetingMetadataEditor::withPhrases(metadata, {});
    ASSERT_TRUE(emptied.transcriptionPhrases.has_value());
    EXPECT_TRUE(emptied.transcriptionPhrases->empty());
    // Writing an empty list sets the optional, so the result differs from metadata whose phrases
    // were never set, even though phrases() reads both as empty.
    EXPECT_NE(emptied, metadata) << "an empty list is an edit";
}

}  // namespace
}  // namespace varnelo
