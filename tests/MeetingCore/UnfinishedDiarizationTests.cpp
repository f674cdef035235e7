/*
 * Checks TranscriptStorage::hasUnfinishedDiarization, which scans the folders under root/Meetings
 * for a diarization result that is not finished. A helper writes a real DiarizationResult into a
 * named folder. The first test then adds folders that must be passed over: a finished result,
 * names that are not UUID text, a folder whose audio carries the removal marker, and a folder
 * without a result. The second test shows that an undecodable result, an oversized result file and
 * a Meetings path that is not a folder raise errors instead of being skipped.
 */
#include "MeetingCore/AudioArchive.hpp"
#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include "support/Failures.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <system_error>

namespace varnelo {
namespace {

using test::TempDirectory;

// A meeting folder named `name` below root/"Meetings" holding a diarization of `finished`.
std::filesystem::path meetingWithDiarization(const TempDirectory& root, const std::string& name, bool finished) {
    const auto folder = root / "Meetings" / name;
    std::filesystem::create_directories(folder);
    // The result is saved through TranscriptStorage itself, so the scan reads exactly the format
    // it writes. Both UUIDs are random and the segment list is empty.
    TranscriptStorage::save(DiarizationResult(Uuid::random(), Uuid::random(), finished, {}),
                            folder / DiarizationResult::fileName);
    return folder;
}

}  // namespace

TEST(UnfinishedDiarization, CountsOnlyMeetingFoldersWhoseAudioIsStillThere) {
    const TempDirectory root;
    // A missing Meetings folder means there is nothing to do, not an error, unlike a Meetings path
    // that is a regular file.
    EXPECT_FALSE(TranscriptStorage::hasUnfinishedDiarization(root.path())) << "no Meetings folder";
    std::filesystem::create_directories(root / "Meetings");
    EXPECT_FALSE(TranscriptStorage::hasUnfinishedDiarization(root.path())) << "empty Meetings folder";

    // This result is finished, so it is not counted even though its folder name is valid UUID
    // text.
    meetingWithDiarization(root, Uuid::random().text(), true);
    // This result is unfinished, but the folder name is not UUID text, so the folder is not a
    // meeting folder.
    meetingWithDiarization(root, "Notizen", false);
    // On a case-sensitive file system a lower-case twin is no meeting folder.
    meetingWithDiarization(root, UnicodeText::lowercased(Uuid::random().text()), false);
    const Uuid removed = Uuid::random();
    const auto removedFolder = meetingWithDiarization(root, removed.text(), false);
    // The removal marker in the folder makes AudioArchive::removed true for this meeting, as
    // checked below. An unfinished diarization whose audio is gone is not counted.
    std::ofstream(removedFolder / AudioArchive::removedMarkerName) << "{}";
    std::filesystem::create_directories(root / "Meetings" / Uuid::random().text());  // no diarization yet
    EXPECT_TRUE(AudioArchive::removed(removed, root.path()));
    // Every folder so far fails at least one condition, so the answer stays false.
    EXPECT_FALSE(TranscriptStorage::hasUnfinishedDiarization(root.path()));

    // This is the first folder that meets every condition: a UUID name, an unfinished result and
    // audio still present.
    meetingWithDiarization(root, Uuid::random().text(), false);
    EXPECT_TRUE(TranscriptStorage::hasUnfinishedDiarization(root.path()));
}

TEST(UnfinishedDiarization, AnUnreadableDiarizationFailsInsteadOfBeingSkipped) {
    const TempDirectory root;
    const auto folder = meetingWithDiarization(root, Uuid::random().text(), true);
    // The file is truncated and rewritten as an object without the other keys. Its JsonCodingError
    // comes out of the scan instead of the folder being passed over.
    std::ofstream(folder / DiarizationResult::fileName, std::ios::trunc) << R"({"finished":false})";
    EXPECT_THROW(TranscriptStorage::hasUnfinishedDiarization(root.path()), JsonCodingError);

    // resize_file pads the file with zero bytes to one past the limit. The size message appears
    // rather than a JSON error, so the size is checked before the content is decoded.
    std::filesystem::resize_file(folder / DiarizationResult::fileName, TranscriptStorage::resultFileLimit + 1);
    EXPECT_EQ(test::meetingErrorOf(MeetingError::Kind::invalidData,
                                   [&] { TranscriptStorage::hasUnfinishedDiarization(root.path()); }),
              "Ergebnisdatei ist zu groß.");

    const TempDirectory plain;
    // A regular file where the Meetings folder belongs is not treated like a missing folder; the
    // filesystem error propagates.
    std::ofstream(plain / "Meetings") << "a file where the folder belongs";
    EXPECT_THROW(TranscriptStorage::hasUnfinishedDiarization(plain.path()), std::system_error);
}

}  // namespace varnelo
