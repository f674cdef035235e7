#include "support/app/RecorderHarness.hpp"

#include "VarneloApp/viewmodel/workspace/Workspace.hpp"
#include "support/FileTree.hpp"
#include "support/SlowSyncFileSystem.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace varnelo::test {
namespace {

// An open create-project sheet over a library written through a disk the test can hold back
// or fail.
struct ProjectSheet {
    ProjectSheet() {
        harness.libraryFiles = &disk;
        harness.make();
        state.emplace(harness.model());
        state->openProjectSheet();
    }

    // Creates the project from the typed name and runs the main thread until the library has
    // answered.
    bool create() {
        state->createProject();
        return harness.runUntil([this] { return !state->isCreatingProject(); });
    }

    std::filesystem::path file() const { return harness.dataFolder() / "library.json"; }
    LibrarySnapshot onDisk() const { return LibrarySnapshot::read(file()); }

    SlowSyncFileSystem disk;
    RecorderHarness harness;
    std::optional<Workspace> state;
};

TEST(ProjectCreation, TheTrimmedNameBecomesANewProjectAtTheEndPresetForTheNextMeetingAndTheSheetCloses) {
    ProjectSheet sheet;
    auto& model = sheet.harness.model();
    Workspace& state = *sheet.state;
    struct Case {
        std::string typed;
        std::string stored;
    };
    const Case cases[] = {
        {"  Kunden A  ", "Kunden A"},
        {"\n\tIntern\r\n", "Intern"},
        // The same name again: a project of its own.
        {"Kunden A", "Kunden A"},
    };
    std::vector<Uuid> ids;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        state.openProjectSheet();
        EXPECT_EQ(state.projectName(), "");
        state.setProjectName(c.typed);
        ASSERT_TRUE(state.canCreateProject());
        ASSERT_TRUE(sheet.create());
        EXPECT_FALSE(state.showProject());
        // The name stays as typed until the sheet opens again.
        EXPECT_EQ(state.projectName(), c.typed);
        const auto& projects = model.libraryState().projects;
        ASSERT_EQ(projects.size(), ids.size() + 1);
        EXPECT_EQ(projects.back().name, c.stored);
        EXPECT_EQ(model.newMeeting().selectedProjectID(), projects.back().id);
        EXPECT_EQ(sheet.onDisk().projects, projects);
        ids.push_back(projects.back().id);
    }
    EXPECT_NE(ids[0], ids[2]);
    EXPECT_EQ(model.errorMessage(), std::nullopt);
    // Not opened in the sidebar, nothing moved into it.
    EXPECT_TRUE(state.expandedProjects().empty());
}

TEST(ProjectCreation, ABlankNameCreatesNothing) {
    ProjectSheet sheet;
    Workspace& state = *sheet.state;
    const std::string before = fileContent(sheet.file());
    for (const std::string blank : {"", "   ", " \n\t "}) {
        state.setProjectName(blank);
        EXPECT_FALSE(state.canCreateProject()) << blank;
        state.createProject();
        EXPECT_FALSE(state.isCreatingProject());
        EXPECT_TRUE(state.showProject());
        EXPECT_FALSE(sheet.harness.model().createProject(blank));
    }
    ASSERT_TRUE(sheet.harness.settleWrites());
    EXPECT_EQ(fileContent(sheet.file()), before);
    EXPECT_EQ(sheet.harness.model().errorMessage(), std::nullopt);
}

TEST(ProjectCreation, AFailureKeepsTheSheetOpenWithTheNameAndSaysWhyInTheErrorMessage) {
    ProjectSheet sheet;
    auto& model = sheet.harness.model();
    Workspace& state = *sheet.state;
    const Uuid preset = Uuid::random();
    model.newMeeting().setSelectedProjectID(preset);
    // A folder where the library file goes: writing the new file fails at its rename.
    const auto file = sheet.file();
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "blockiert");

    state.setProjectName("Kunden");
    ASSERT_TRUE(sheet.create());
    EXPECT_TRUE(state.showProject());
    EXPECT_TRUE(state.projectCreationFailed());
    EXPECT_EQ(state.projectName(), "Kunden");
    ASSERT_TRUE(model.errorMessage().has_value());
    EXPECT_TRUE(model.errorMessage()->ends_with(std::string(": ") + std::strerror(EISDIR))) << *model.errorMessage();
    EXPECT_TRUE(model.libraryState().projects.empty());
    EXPECT_EQ(model.newMeeting().selectedProjectID(), preset);

    // Once the file can be written again, the same sheet succeeds.
    std::filesystem::remove_all(file);
    ASSERT_TRUE(sheet.create());
    EXPECT_FALSE(state.showProject());
    ASSERT_EQ(model.libraryState().projects.size(), 1u);
}

TEST(ProjectCreation, WithoutALibraryTheErrorSaysSoAndNothingChanges) {
    RecorderHarness harness;
    std::filesystem::create_directories(harness.dataFolder());
    std::ofstream(harness.dataFolder() / "library.json") << "{";
    auto& model = harness.make();
    ASSERT_EQ(model.library(), nullptr);
    model.clearErrorMessage();
    Workspace state(model);
    state.openProjectSheet();
    state.setProjectName("Kunden");
    state.createProject();
    ASSERT_TRUE(harness.runUntil([&] { return !state.isCreatingProject(); }));
    EXPECT_EQ(model.errorMessage(), "Bibliothek nicht verfügbar.");
    EXPECT_TRUE(state.projectCreationFailed());
    EXPECT_TRUE(state.showProject());
    EXPECT_EQ(model.newMeeting().selectedProjectID(), std::nullopt);
    EXPECT_TRUE(model.libraryState().projects.empty());
    EXPECT_EQ(fileContent(harness.dataFolder() / "library.json"), "{");
}

// The disk hangs when the project is created: the sidebar has it at once while the sheet holds
// still, and the file has it once the disk is back. When that write fails, the project is gone
// again, the error says why as a failure at once did, and the sheet stays with the typed name.
TEST(ProjectCreation, TheWindowNeverWaitsForAHangingDiskAndAFailedWriteTakesTheProjectBack) {
    for (const bool writeFails : {false, true}) {
        SCOPED_TRACE(writeFails ? "the write fails" : "the write succeeds");
        ProjectSheet sheet;
        auto& model = sheet.harness.model();
        Workspace& state = *sheet.state;
        const Uuid preset = Uuid::random();
        model.newMeeting().setSelectedProjectID(preset);
        ASSERT_TRUE(sheet.harness.settleWrites());
        const std::string before = fileContent(sheet.file());

        sheet.disk.hold();
        if (writeFails) sheet.disk.failNextSync();
        state.setProjectName(" Kunden ");
        state.createProject();
        EXPECT_TRUE(state.isCreatingProject());
        EXPECT_FALSE(state.canCreateProject()) << "one creation at a time";
        state.createProject();
        EXPECT_TRUE(state.showProject());
        ASSERT_EQ(model.libraryState().projects.size(), 1u) << "the sidebar shows it in the same turn";
        EXPECT_EQ(model.libraryState().projects[0].name, "Kunden");
        EXPECT_EQ(model.newMeeting().selectedProjectID(), preset) << "preset only once it is stored";
        EXPECT_EQ(fileContent(sheet.file()), before) << "the disk took nothing yet";
        sheet.disk.release();
        ASSERT_TRUE(sheet.harness.runUntil([&] { return !state.isCreatingProject(); }));
        ASSERT_TRUE(sheet.harness.settleWrites());

        if (!writeFails) {
            EXPECT_FALSE(state.showProject());
            ASSERT_EQ(sheet.onDisk().projects, model.libraryState().projects);
            EXPECT_EQ(model.newMeeting().selectedProjectID(), model.libraryState().projects[0].id);
            EXPECT_EQ(model.errorMessage(), std::nullopt);
            continue;
        }
        EXPECT_TRUE(state.showProject());
        EXPECT_TRUE(state.projectCreationFailed());
        EXPECT_EQ(state.projectName(), " Kunden ");
        EXPECT_TRUE(state.canCreateProject());
        EXPECT_THAT(model.errorMessage().value_or(""),
                    ::testing::StartsWith("Die Datei „" + sheet.file().string() + "“ konnte nicht gespeichert werden: "));
        EXPECT_THAT(model.errorMessage().value_or(""), ::testing::EndsWith(std::strerror(EIO)));
        EXPECT_TRUE(model.libraryState().projects.empty());
        EXPECT_EQ(model.newMeeting().selectedProjectID(), preset);
        EXPECT_TRUE(sheet.onDisk().projects.empty());
    }
}

// A creation's answer belongs to the opening of the sheet it came from: a sheet closed and
// opened again meanwhile keeps its new name and stays open, and a workspace that is gone hears
// nothing. The project itself is stored all the same.
TEST(ProjectCreation, AnAnswerReachesNoLaterSheetAndNoWorkspaceThatIsGone) {
    ProjectSheet sheet;
    auto& model = sheet.harness.model();
    Workspace& state = *sheet.state;
    sheet.disk.hold();
    state.setProjectName("Kunden");
    state.createProject();
    state.closeProjectSheet();
    state.openProjectSheet();
    state.setProjectName("Intern");
    sheet.disk.release();
    ASSERT_TRUE(sheet.harness.settleWrites());
    EXPECT_TRUE(state.showProject());
    EXPECT_EQ(state.projectName(), "Intern");
    EXPECT_FALSE(state.isCreatingProject());
    EXPECT_EQ(sheet.onDisk().projects, model.libraryState().projects);
    ASSERT_EQ(model.libraryState().projects.size(), 1u);
    EXPECT_EQ(model.newMeeting().selectedProjectID(), model.libraryState().projects[0].id);

    sheet.disk.hold();
    state.createProject();
    sheet.state.reset();
    sheet.disk.release();
    ASSERT_TRUE(sheet.harness.settleWrites());
    EXPECT_EQ(sheet.onDisk().projects.size(), 2u);
}

}  // namespace
}  // namespace varnelo::test
