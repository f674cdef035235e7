/*
 * Tests how the recorder view model files a meeting into a project from a dropped text payload,
 * and how it reveals a meeting's folder. A fixture seeds one consented session and a library that
 * holds one project and one meeting outside it. Each test builds the model from the harness. The
 * tests then check the model's library state, the library file on disk and the folders the harness
 * shell was asked to open.
 */
#include "support/app/RecorderHarness.hpp"
#include "support/app/SeededMeetings.hpp"

#include "support/StoreWithSession.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/MeetingLibrary.hpp"
#include "support/FileTree.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace varnelo::test {
namespace {

using testing::ElementsAre;

// A library with one project and one meeting outside it.
struct LibraryWithProject {
    // The session goes into the store and a matching entry into the library snapshot, so the
    // meeting exists both as a session and as a library row before any test builds the model.
    LibraryWithProject() {
        seed.store.createSession(consentedSession(meeting));
        harness.seedLibrary([&](LibrarySnapshot& snapshot) {
            snapshot.projects.push_back({project, "Kunden"});
            snapshot.meetings.push_back(MeetingEntry(consentedSession(meeting)));
        });
    }

    // Reads library.json as raw text, so a test can compare the file byte for byte before and
    // after the refused drops.
    std::string libraryFile() const { return fileContent(harness.dataFolder() / "library.json"); }

    RecorderHarness harness;
    // Declared after harness because members are built in declaration order, so the seeder is
    // constructed from an already built harness.
    SeededMeetings seed{harness};
    Uuid project = Uuid::random();
    Uuid meeting = Uuid::random();
};

// Lowercases byte by byte; casting to unsigned char keeps std::tolower defined for bytes above
// 127.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

TEST(MeetingDrop, FilesTheMeetingOnlyForTheExactTextAMeetingRowOffers) {
    LibraryWithProject fixture;
    auto& model = fixture.harness.make();
    const std::string id = fixture.meeting.text();
    const std::string before = fixture.libraryFile();

    // Each payload differs from the accepted form, "varnelo:" followed by the exact id text, in a
    // single way: a missing or wrong prefix, a different case, a lowercased id, braces, whitespace
    // around it, only the first 35 characters of the id, or the id of a meeting the library does
    // not hold.
    const std::string refused[] = {
        id,
        "varnelo:" + lowerCase(id),
        "varnelo:{" + id + "}",
        " varnelo:" + id,
        "varnelo: " + id,
        "varnelo:" + id + " ",
        "varnelo:" + id + "\n",
        "Varnelo:" + id,
        "tessivo:" + id,
        "varnelo:" + id.substr(0, 35),
        "varnelo:" + Uuid::random().text(),
    };
    for (const std::string& payload : refused) {
        EXPECT_FALSE(model.moveMeeting(payload, fixture.project)) << payload;
    }
    // A valid payload dropped on a project the library does not know is refused as well.
    EXPECT_FALSE(model.moveMeeting("varnelo:" + id, Uuid::random()));
    // No refused drop may change either the stored file or the in-memory entry.
    EXPECT_EQ(fixture.libraryFile(), before);
    EXPECT_EQ(model.libraryState().meeting(fixture.meeting)->projectID, std::nullopt);

    EXPECT_TRUE(model.moveMeeting("varnelo:" + id, fixture.project));
    EXPECT_EQ(model.libraryState().meeting(fixture.meeting)->projectID, fixture.project);
    // Dropped on the project it is in already: stored again, still true.
    EXPECT_TRUE(model.moveMeeting("varnelo:" + id, fixture.project));
    // Waits for the pending library writes, so the file read below reflects the accepted moves.
    ASSERT_TRUE(fixture.harness.settleWrites());
    EXPECT_EQ(LibrarySnapshot::read(fixture.harness.dataFolder() / "library.json").meeting(fixture.meeting)->projectID,
              fixture.project);
}

TEST(MeetingDrop, RevealOpensTheMeetingFolderOfAMeetingInTheLibrary) {
    LibraryWithProject fixture;
    auto& model = fixture.harness.make();
    model.revealMeeting(Uuid::random());
    model.revealMeeting(fixture.meeting);
    EXPECT_THAT(fixture.harness.shell.openedFolders,
                ElementsAre(meetingFolder(fixture.harness.dataFolder(), fixture.meeting)));
}

}  // namespace
}  // namespace varnelo::test
