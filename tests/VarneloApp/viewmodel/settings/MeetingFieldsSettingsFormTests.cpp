/*
 * Tests MeetingFieldsSettingsForm, a working copy of the library's custom meeting fields. The
 * fixture seeds "library.json" with named fields, builds the model and loads the form from the
 * model's library state, while onDisk() reads the file back. Adding, renaming, moving and removing
 * change only the copy: status() and changed() compare it with the library passed in. save() is
 * asynchronous, staying in isSaving() until the library answers, so saveAndWait() pumps the main
 * thread in between.
 */
#include "support/app/RecorderHarness.hpp"

#include "MeetingCore/WorkerLock.hpp"
#include "VarneloApp/viewmodel/settings/MeetingFieldsSettingsForm.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace varnelo::test {
namespace {

// The single message for any list that breaks a rule, whichever rule it breaks.
constexpr const char* invalid =
    "Bis zu 20 eindeutige Feldnamen mit 1–60 Zeichen verwenden. Teilnehmer, Datum, Uhrzeit und "
    "Inhaltsüberschriften sind bereits reserviert.";

std::vector<std::string> namesOf(const std::vector<MeetingFieldDefinition>& fields) {
    std::vector<std::string> names;
    for (const MeetingFieldDefinition& field : fields) names.push_back(field.name);
    return names;
}

// Saves and runs the main thread until the library has answered.
void saveAndWait(MeetingFieldsSettingsForm& form, RecorderHarness& harness) {
    // The save goes out to the library and returns at once, so the form must already report that
    // it is saving.
    form.save(harness.model());
    EXPECT_TRUE(form.isSaving());
    // ASSERT in a void helper only leaves the helper, so the calling test carries on after a
    // failed wait.
    ASSERT_TRUE(harness.runUntil([&form] { return !form.isSaving(); }));
}

// The pane's working copy over a view model whose library holds `fields`.
class MeetingFieldsPane : public ::testing::Test {
protected:
    void start(const std::vector<std::string>& names) {
        std::vector<MeetingFieldDefinition> fields;
        // Fresh random ids, so each seeded field has its own identity.
        for (const std::string& name : names) fields.push_back({Uuid::random(), name});
        // An empty list seeds nothing, which is why library() hands out an optional.
        if (!fields.empty()) harness.seedLibrary([&](LibrarySnapshot& library) { library.customFields = fields; });
        model = &harness.make();
        form.load(library());
    }
    const std::optional<std::vector<MeetingFieldDefinition>>& library() const { return model->libraryState().customFields; }
    LibrarySnapshot onDisk() const { return LibrarySnapshot::read(harness.dataFolder() / "library.json"); }
    void add(const std::string& name) {
        form.setNewName(name);
        form.add();
    }
    void save() { saveAndWait(form, harness); }

    RecorderHarness harness;
    RecorderViewModel* model = nullptr;
    MeetingFieldsSettingsForm form;
};

TEST_F(MeetingFieldsPane, AnEmptyLibraryShowsNoRowsAndNothingToSave) {
    start({});
    EXPECT_TRUE(form.fields().empty());
    // When the copy matches the library, status() shows the limit hint rather than a saved or
    // unsaved state.
    EXPECT_EQ(form.status(library()), "Bis zu 20 eigene Felder");
    EXPECT_FALSE(form.changed(library()));
}

TEST_F(MeetingFieldsPane, AddingValidatesTheWholeListAndRefusesWithTheCoresMessage) {
    start({"Kunde"});
    // Each refused name clashes after the form's comparison: "Kunde" in a different case or with
    // an umlaut, a reserved name in any case or with a diacritic, blank text, 61 characters, or a
    // line break.
    const struct {
        const char* name;
        std::string typed;
    } refused[] = {
        {"the same name in small letters", "kunde"},
        {"in capitals", "KUNDE"},
        {"with an umlaut", "Künde"},
        {"reserved", "Notizen"},
        {"reserved in any case", "DATUM"},
        {"reserved with a diacritic", "Zusammenfässung"},
        {"blank", "  "},
        {"61 characters", std::string(61, 'x')},
        {"a line break", "Kunde\nNummer"},
    };
    for (const auto& testCase : refused) {
        SCOPED_TRACE(testCase.name);
        add(testCase.typed);
        EXPECT_EQ(form.error(), invalid);
        EXPECT_EQ(namesOf(form.fields()), std::vector<std::string>{"Kunde"});
        // A refused add keeps the typed text in the entry so the user can correct it.
        EXPECT_EQ(form.newName(), testCase.typed) << "the entry keeps its text";
    }
    // Surrounding spaces are trimmed before the check, the entry is cleared once the name is
    // added, and the copy now differs from the library.
    add("  Projekt  ");
    EXPECT_EQ(form.error(), std::nullopt);
    EXPECT_EQ(namesOf(form.fields()), (std::vector<std::string>{"Kunde", "Projekt"}));
    EXPECT_EQ(form.newName(), "");
    EXPECT_EQ(form.status(library()), "Nicht gespeichert");
}

TEST_F(MeetingFieldsPane, TwentyFieldsAreTheLimitAndReturnExplainsThe21st) {
    std::vector<std::string> names;
    // Nineteen fields are seeded and one is added, which brings the list to the limit of 20.
    for (int index = 0; index < 19; ++index) names.push_back("Feld " + std::to_string(index));
    start(names);
    add("Feld 19");
    EXPECT_EQ(form.fields().size(), 20u);
    form.setNewName("Feld 20");
    // canAdd() already refuses the 21st name, and pressing add anyway reports the message.
    EXPECT_FALSE(form.canAdd());
    form.add();
    EXPECT_EQ(form.error(), invalid);
    EXPECT_EQ(form.fields().size(), 20u);

    save();
    EXPECT_EQ(form.error(), std::nullopt);
    EXPECT_EQ(onDisk().customFields->size(), 20u);
}

TEST_F(MeetingFieldsPane, MovingAndRemovingChangeOnlyTheWorkingCopyUntilSaved) {
    start({"Eins", "Zwei", "Drei"});
    const Uuid second = form.fields()[1].id;
    // The first field cannot move up and the last cannot move down.
    EXPECT_FALSE(form.canMove(form.fields()[0].id, -1));
    EXPECT_FALSE(form.canMove(form.fields()[2].id, 1));
    form.move(second, -1);
    EXPECT_EQ(namesOf(form.fields()), (std::vector<std::string>{"Zwei", "Eins", "Drei"}));
    EXPECT_EQ(form.status(library()), "Nicht gespeichert");
    // Moving the field back restores the saved order, so the status returns to the limit hint.
    form.move(second, 1);
    EXPECT_EQ(form.status(library()), "Bis zu 20 eigene Felder");
    // A step of 5 lands outside the list and is ignored.
    form.move(second, 5);
    EXPECT_EQ(namesOf(form.fields()), (std::vector<std::string>{"Eins", "Zwei", "Drei"})) << "out of range: no move";

    // A field removed and added again under its name is a new field.
    form.remove(second);
    add("Zwei");
    EXPECT_EQ(namesOf(form.fields()), (std::vector<std::string>{"Eins", "Drei", "Zwei"}));
    form.move(form.fields()[2].id, -1);
    // The re-added "Zwei" gets a new id, so it is a different field from the removed one even in
    // the same position.
    EXPECT_NE(form.fields()[1].id, second);
    EXPECT_TRUE(form.changed(library()));
    // Nothing was saved, so the file still holds the original order.
    EXPECT_EQ(namesOf(*onDisk().customFields), (std::vector<std::string>{"Eins", "Zwei", "Drei"}));
}

TEST_F(MeetingFieldsPane, SavingStoresTheTrimmedListOrKeepsTheCopyWithTheMessage) {
    start({"Eins"});
    const Uuid id = form.fields()[0].id;
    // An empty name is refused on save; the copy keeps it and the file keeps the old name.
    form.rename(id, "");
    save();
    EXPECT_EQ(form.error(), invalid);
    EXPECT_EQ(form.fields()[0].name, "");
    EXPECT_EQ(namesOf(*onDisk().customFields), std::vector<std::string>{"Eins"});
    form.rename(id, "Ein");
    EXPECT_EQ(form.error(), invalid) << "typing leaves the message";

    // The name is trimmed on save, and the copy then shows the trimmed name.
    form.rename(id, "  Kunde ");
    save();
    EXPECT_EQ(form.error(), std::nullopt);
    EXPECT_EQ(form.fields()[0].name, "Kunde");
    EXPECT_EQ(namesOf(*onDisk().customFields), std::vector<std::string>{"Kunde"});
    EXPECT_EQ(form.status(library()), "Gespeichert");
    // The status compares names with the library: renaming away shows unsaved, and renaming back
    // shows saved again.
    form.rename(id, "Kunden");
    EXPECT_EQ(form.status(library()), "Nicht gespeichert");
    form.rename(id, "Kunde");
    EXPECT_EQ(form.status(library()), "Gespeichert");

    // An add after a save clears "Gespeichert"; removing it again is the saved list.
    add("Projekt");
    form.remove(form.fields()[1].id);
    EXPECT_EQ(form.status(library()), "Bis zu 20 eigene Felder");

    // A pane closed before the library answered: the answer finds nothing to change.
    auto closed = std::make_unique<MeetingFieldsSettingsForm>();
    closed->load(library());
    closed->rename(id, "Auftraggeber");
    closed->save(*model);
    closed.reset();
    ASSERT_TRUE(harness.settleWrites());
    EXPECT_EQ(namesOf(*onDisk().customFields), std::vector<std::string>{"Auftraggeber"});
}

TEST(MeetingFieldsSettingsForm, WithoutALibrarySavingSaysSoAndChangesNothing) {
    RecorderHarness harness;
    std::filesystem::create_directories(harness.dataFolder());
    // The other process's lock leaves the model without a library, so the save fails with the
    // library message.
    const WorkerLock otherApp(harness.dataFolder(), WorkerLock::Purpose::application);
    RecorderViewModel& model = harness.make();
    MeetingFieldsSettingsForm form;
    form.setNewName("Kunde");
    form.add();
    saveAndWait(form, harness);
    EXPECT_EQ(form.error(), "Bibliothek nicht verfügbar.");
    EXPECT_EQ(form.fields().size(), 1u);
    // The copy keeps its unsaved field, and saved() stays false.
    EXPECT_FALSE(form.saved());
}

}  // namespace
}  // namespace varnelo::test
