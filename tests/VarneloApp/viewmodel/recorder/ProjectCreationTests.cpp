#include "support/app/RecorderHarness.hpp"

#include "VarneloApp/viewmodel/workspace/Workspace.hpp"
#include "support/FileTree.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace varnelo::test {
namespace {

struct ProjectSheet {
    ProjectSheet() {
        harness.make();
        state.emplace(harness.model());
        state->openProjectSheet();
    }

    LibrarySnapshot onDisk() const { return LibrarySnapshot::read(harness.dataFolder() / "library.json"); }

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
        state.createProject();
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
    const std::string before = fileContent(sheet.harness.dataFolder() / "library.json");
    for (const std::string blank : {"", "   ", " \n\t "}) {
        state.setProjectName(blank);
        EXPECT_FALSE(state.canCreateProject()) << blank;
        state.createProject();
        EXPECT_TRUE(state.showProject());
        EXPECT_FALSE(sheet.harness.model().createProject(blank));
    }
    EXPECT_EQ(fileContent(sheet.harness.dataFolder() / "library.json"), before);
    EXPECT_EQ(sheet.harness.model().errorMessage(), std::nullopt);
}

TEST(ProjectCreation, AFailureKeepsTheSheetOpenWithTheNameAndSaysWhyInTheErrorMessage) {
    ProjectSheet sheet;
    auto& model = sheet.harness.model();
    Workspace& state = *sheet.state;
    const Uuid preset = Uuid::random();
    model.newMeeting().setSelectedProjectID(preset);
    // A folder where the library file goes: writing the new file fails at its rename.
    const auto file = sheet.harness.dataFolder() / "library.json";
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "blockiert");

    state.setProjectName("Kunden");
    state.createProject();
    EXPECT_TRUE(state.showProject());
    EXPECT_EQ(state.projectName(), "Kunden");
    ASSERT_TRUE(model.errorMessage().has_value());
    EXPECT_TRUE(model.errorMessage()->ends_with(std::string(": ") + std::strerror(EISDIR))) << *model.errorMessage();
    EXPECT_TRUE(model.libraryState().projects.empty());
    EXPECT_EQ(model.newMeeting().selectedProjectID(), preset);

    // Once the file can be written again, the same sheet succeeds.
    std::filesystem::remove_all(file);
    state.createProject();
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
    EXPECT_EQ(model.errorMessage(), "Bibliothek nicht verfügbar.");
    EXPECT_TRUE(state.showProject());
    EXPECT_EQ(model.newMeeting().selectedProjectID(), std::nullopt);
    EXPECT_TRUE(model.libraryState().projects.empty());
    EXPECT_EQ(fileContent(harness.dataFolder() / "library.json"), "{");
}

}  // namespace
}  // namespace varnelo::test
