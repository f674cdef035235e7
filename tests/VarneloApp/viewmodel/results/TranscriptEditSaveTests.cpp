/*
 * Checks TranscriptEditSave, which writes speaker names from SpeakerNamesForm and block
 * corrections from TranscriptCorrectionForm into a meeting's edits file. The results are read back
 * through the core's transcript loader. The TwoVoices fixture seeds a meeting of four segments,
 * two per speaker, and a speaker assignment with a generation id. A form records the generation it
 * was opened under; reassigning speakers afterwards makes name saves refused or dropped, while
 * texts still save. The tests also cover trimming, length caps, file permissions, and whether a
 * fault at each file-system step leaves a readable file.
 */
#include "support/app/TwoVoices.hpp"

#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptEdits.hpp"
#include "MeetingCore/TranscriptLayout.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "VarneloApp/viewmodel/results/SpeakerNamesForm.hpp"
#include "VarneloApp/viewmodel/results/TranscriptCorrectionForm.hpp"
#include "VarneloApp/viewmodel/results/TranscriptEditSave.hpp"
#include "support/FaultInjectingFileSystem.hpp"
#include "support/FileTree.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

namespace varnelo::test {
namespace {

using Outcome = TranscriptEditSave::Outcome;

// Speaker names and block corrections written through the sheets' forms into a meeting seeded
// through the core, and read back through the core's transcript loader.
class TranscriptEditSaveTest : public ::testing::Test {
protected:
    // Each helper passes a freshly loaded document, so the save sees the assignment current at
    // save time, not the one the form was opened with.
    TranscriptEditSave saveNames(SpeakerNamesForm& form) {
        return TranscriptEditSave::speakerNames(voices.harness.dataFolder(), voices.meeting, voices.load(), form);
    }
    TranscriptEditSave saveBlock(TranscriptCorrectionForm& form) {
        return TranscriptEditSave::corrections(voices.harness.dataFolder(), voices.meeting, voices.load(), form);
    }
    // Assumes the edits file exists; if it does not, value() throws and the test fails.
    TranscriptEdits stored() const {
        return TranscriptStorage::readOptional<TranscriptEdits>(voices.editsFile()).value();
    }
    std::vector<std::string> labels() const {
        const TranscriptDocument document = voices.load();
        std::vector<std::string> shown;
        for (const TranscriptSegment& segment : document.segments) shown.push_back(document.speakerLabel(segment));
        return shown;
    }
    // The block of the loaded transcript that starts with the segment said at `index`.
    TranscriptBlock block(std::size_t index) const {
        // The layout is asked for blocks with the second argument false, as in every test here. A
        // block is matched by the id of its first segment.
        for (const TranscriptBlock& candidate : TranscriptLayout::blocks(voices.load(), false)) {
            if (candidate.id() == voices.said[index].id) return candidate;
        }
        // Reports the failure and returns an empty block, so the calling test goes on and fails on
        // its own checks.
        ADD_FAILURE() << "no block starts with segment " << index;
        return {};
    }

    TwoVoices voices;
};

TEST_F(TranscriptEditSaveTest, NamesAreStoredTrimmedCutAndWithoutBlanksForTheCurrentAssignment) {
    // A correction made before stays.
    TranscriptEdits earlier;
    earlier.correctedText[voices.said[0].id.text()] = "Guten Morgen, zusammen!";
    TranscriptStorage::save(earlier, voices.editsFile());
    const std::string before = SummaryArtifact::fingerprint(voices.load());

    SpeakerNamesForm form(voices.load());
    // The name is trimmed to "Anna Berg". Speaker "1" gets only whitespace and so is left out
    // entirely. Speaker "7", which the transcript never labels, still gets its 150 characters cut
    // to 100.
    form.setName("0", "  Anna Berg\n");
    form.setName("1", " \t ");
    form.setName("7", std::string(150, 'x'));
    const TranscriptEditSave result = saveNames(form);

    EXPECT_EQ(result.outcome, Outcome::saved);
    EXPECT_EQ(result.message, "");
    const TranscriptEdits edits = stored();
    EXPECT_EQ(edits.speakerNames, (std::map<std::string, std::string>{{"0", "Anna Berg"}, {"7", std::string(100, 'x')}}));
    EXPECT_EQ(edits.speakerGeneration, voices.generation);
    // Saving names keeps the earlier text corrections in the same file.
    EXPECT_EQ(edits.correctedText, earlier.correctedText);
    struct stat status {};
    ASSERT_EQ(::stat(voices.editsFile().c_str(), &status), 0);
    // The edits file must be readable and writable by its owner only.
    EXPECT_EQ(status.st_mode & 0777, 0600);
    // Segments 0 and 1 belong to speaker "0" and show the new name. Speaker "1" has no stored name
    // and keeps its default label.
    EXPECT_EQ(labels(), (std::vector<std::string>{"Anna Berg", "Anna Berg", "Sprecher 1", "Sprecher 1"}));
    // Names are part of what the summary fingerprint covers, so saving them changes it.
    EXPECT_NE(SummaryArtifact::fingerprint(voices.load()), before);
    // The sheet opened again shows what was stored.
    EXPECT_EQ(SpeakerNamesForm(voices.load()).names(), edits.speakerNames);
}

TEST_F(TranscriptEditSaveTest, NamesWithoutASpeakerAssignmentCarryNoGenerationAndStayValid) {
    // Without the diarization file there is no generation. The saved JSON then has no
    // speakerGeneration key at all, and the name still loads back.
    std::filesystem::remove(voices.folder() / DiarizationResult::fileName);
    SpeakerNamesForm form(voices.load());
    EXPECT_EQ(form.generation(), std::nullopt);
    form.setName("0", "Anna");
    ASSERT_EQ(saveNames(form).outcome, Outcome::saved);

    EXPECT_FALSE(fromJsonText<Json>(fileContent(voices.editsFile())).contains("speakerGeneration"));
    EXPECT_EQ(SpeakerNamesForm(voices.load()).name("0"), "Anna");
}

TEST_F(TranscriptEditSaveTest, NamesTypedWhileTheSpeakersWereAssignedAgainAreRefusedAndChangeNothing) {
    SpeakerNamesForm named(voices.load());
    named.setName("0", "Anna");
    ASSERT_EQ(saveNames(named).outcome, Outcome::saved);
    const std::string file = fileContent(voices.editsFile());

    // The sheet is opened, then the speaker worker assigns the voices anew.
    SpeakerNamesForm form(voices.load());
    EXPECT_EQ(form.name("0"), "Anna");
    // Gives the speakers a new random generation after the form was opened, so the form still
    // holds the old one.
    voices.assignSpeakers(Uuid::random());
    form.setName("0", "Bernd");
    form.setName("1", "Carla");
    const TranscriptEditSave result = saveNames(form);

    // The refusal is reported both in the result and on the form, and the form stops allowing
    // saves. The file stays byte for byte as it was.
    EXPECT_EQ(result.outcome, Outcome::refused);
    EXPECT_EQ(result.message, TranscriptEditSave::namesRefused);
    EXPECT_EQ(form.refusal(), std::optional<std::string>(TranscriptEditSave::namesRefused));
    EXPECT_FALSE(form.canSave());
    EXPECT_EQ(fileContent(voices.editsFile()), file);
    // The names of the earlier assignment are hidden and not offered again.
    EXPECT_EQ(labels(), (std::vector<std::string>{"Sprecher 0", "Sprecher 0", "Sprecher 1", "Sprecher 1"}));
    EXPECT_TRUE(SpeakerNamesForm(voices.load()).names().empty());
}

TEST_F(TranscriptEditSaveTest, ABlockStoresEveryTextAsTypedAndNamesItsSpeaker) {
    TranscriptEdits earlier;
    earlier.speakerNames = {{"1", "Carla"}};
    earlier.speakerGeneration = voices.generation;
    TranscriptStorage::save(earlier, voices.editsFile());

    TranscriptCorrectionForm form(block(0), voices.load());
    // Block 0 holds segments 0 and 1, both by speaker "0". Its name starts empty even though "1"
    // already has a stored name.
    ASSERT_EQ(form.block().segments.size(), 2u);
    EXPECT_EQ(form.name(), "");
    EXPECT_TRUE(form.offersName());
    // Only the second text changes; the first is stored all the same, as it stands.
    form.setText(voices.said[1].id, "  Wir fangen mit dem Etat an\n");
    form.setName("  Anna  ");
    ASSERT_EQ(saveBlock(form).outcome, Outcome::saved);

    // Texts are stored exactly as typed, spaces and newline included, unlike names. The unchanged
    // first text is written too.
    const TranscriptEdits edits = stored();
    EXPECT_EQ(edits.correctedText, (std::map<std::string, std::string>{
                                       {voices.said[0].id.text(), "Guten Morgen zusammen"},
                                       {voices.said[1].id.text(), "  Wir fangen mit dem Etat an\n"}}));
    // The block's speaker "0" gets the trimmed "Anna", and the existing name for "1" stays.
    EXPECT_EQ(edits.speakerNames, (std::map<std::string, std::string>{{"0", "Anna"}, {"1", "Carla"}}));
    EXPECT_EQ(labels(), (std::vector<std::string>{"Anna", "Anna", "Carla", "Carla"}));
    EXPECT_EQ(voices.load().segments[1].text, "  Wir fangen mit dem Etat an\n");
    // The loader shows the corrected text, while rawSegments keep the recognised wording.
    EXPECT_EQ(voices.load().rawSegments[1].text, "Wir fangen mit dem Budget an");

    // Reopened, the sheet starts from the corrected wording and the stored name; an empty
    // name removes only this speaker's name.
    TranscriptCorrectionForm again(block(0), voices.load());
    EXPECT_EQ(again.text(voices.said[1].id), "  Wir fangen mit dem Etat an\n");
    EXPECT_EQ(again.name(), "Anna");
    // A blank name removes only speaker "0"'s entry.
    again.setName(" ");
    ASSERT_EQ(saveBlock(again).outcome, Outcome::saved);
    EXPECT_EQ(stored().speakerNames, (std::map<std::string, std::string>{{"1", "Carla"}}));
}

TEST_F(TranscriptEditSaveTest, LongTextsAndNamesAreCutAndNamesOfAnEarlierAssignmentAreDropped) {
    TranscriptEdits earlier;
    earlier.speakerNames = {{"1", "Carla"}};
    // These names carry a generation that does not match the current assignment. The form for
    // speaker "1" therefore starts empty, and the save replaces the stale names and records the
    // current generation.
    earlier.speakerGeneration = Uuid::random();
    TranscriptStorage::save(earlier, voices.editsFile());

    TranscriptCorrectionForm form(block(2), voices.load());
    EXPECT_EQ(form.name(), "");
    form.setText(voices.said[2].id, std::string(25'000, 'a'));
    form.setName(std::string(120, 'n'));
    ASSERT_EQ(saveBlock(form).outcome, Outcome::saved);

    const TranscriptEdits edits = stored();
    // A 25,000-character text is cut to 20,000 characters, and a 120-character name to 100.
    EXPECT_EQ(edits.correctedText.at(voices.said[2].id.text()), std::string(20'000, 'a'));
    EXPECT_EQ(edits.speakerNames, (std::map<std::string, std::string>{{"1", std::string(100, 'n')}}));
    EXPECT_EQ(edits.speakerGeneration, voices.generation);
}

TEST_F(TranscriptEditSaveTest, TextsStillSaveWhenTheSpeakersWereAssignedAgainButTheNameDoesNot) {
    TranscriptEdits earlier;
    earlier.speakerNames = {{"0", "Anna"}};
    earlier.speakerGeneration = voices.generation;
    TranscriptStorage::save(earlier, voices.editsFile());

    TranscriptCorrectionForm form(block(0), voices.load());
    EXPECT_EQ(form.name(), "Anna");
    // The assignment changes after the form opened with "Anna". The save then stores the texts,
    // skips the name, reports savedWithoutName with its notice, and stops offering the name.
    voices.assignSpeakers(Uuid::random());
    form.setText(voices.said[0].id, "Guten Morgen allerseits");
    form.setName("Bernd");
    const TranscriptEditSave result = saveBlock(form);

    EXPECT_EQ(result.outcome, Outcome::savedWithoutName);
    EXPECT_EQ(result.message, TranscriptEditSave::nameNotKept);
    EXPECT_EQ(form.notice(), std::optional<std::string>(TranscriptEditSave::nameNotKept));
    EXPECT_FALSE(form.offersName());
    const TranscriptEdits edits = stored();
    EXPECT_EQ(edits.correctedText.at(voices.said[0].id.text()), "Guten Morgen allerseits");
    EXPECT_EQ(edits.speakerNames, earlier.speakerNames);
    EXPECT_EQ(edits.speakerGeneration, voices.generation);
    // Saving once more stores the texts and leaves the names alone.
    EXPECT_EQ(saveBlock(form).outcome, Outcome::saved);
    EXPECT_EQ(stored().speakerNames, earlier.speakerNames);
}

TEST_F(TranscriptEditSaveTest, ABlockWithoutASpeakerLeavesTheNamesAlone) {
    // With no diarization the form offers no name. A typed name is ignored, and the stored names
    // and generation are left as they were.
    std::filesystem::remove(voices.folder() / DiarizationResult::fileName);
    TranscriptEdits earlier;
    earlier.speakerNames = {{"0", "Anna"}};
    earlier.speakerGeneration = voices.generation;
    TranscriptStorage::save(earlier, voices.editsFile());

    TranscriptCorrectionForm form(block(0), voices.load());
    EXPECT_FALSE(form.offersName());
    form.setName("Bernd");
    ASSERT_EQ(saveBlock(form).outcome, Outcome::saved);
    EXPECT_EQ(stored().speakerNames, earlier.speakerNames);
    EXPECT_EQ(stored().speakerGeneration, voices.generation);
}

TEST_F(TranscriptEditSaveTest, AFaultAtAnyStepKeepsTheFileWholeAndSaysWhy) {
    SpeakerNamesForm named(voices.load());
    named.setName("0", "Anna");
    ASSERT_EQ(saveNames(named).outcome, Outcome::saved);
    const std::string earlier = fileContent(voices.editsFile());

    // The step number rises each round and is given to the fault-injecting file system. The loop
    // ends at the first round where no fault was injected, and that save must succeed.
    for (std::size_t step = 1;; ++step) {
        SCOPED_TRACE(step);
        FaultInjectingFileSystem files(step);
        TranscriptCorrectionForm form(block(0), voices.load());
        form.setText(voices.said[0].id, "Guten Morgen allerseits");
        const TranscriptEditSave result =
            TranscriptEditSave::corrections(voices.harness.dataFolder(), voices.meeting, voices.load(), form, files);
        if (!files.faultInjected()) {
            EXPECT_EQ(result.outcome, Outcome::saved);
            break;
        }
        EXPECT_EQ(result.outcome, Outcome::failed);
        EXPECT_NE(result.message, "");
        // The earlier file, or the new one complete when only the last steps failed.
        const TranscriptEdits now = stored();
        // If the file changed despite the failure, it must be the complete new version, with the
        // correction present.
        if (fileContent(voices.editsFile()) != earlier) {
            EXPECT_EQ(now.correctedText.at(voices.said[0].id.text()), "Guten Morgen allerseits");
        }
        // Either way the earlier name must still be readable, so the file is never left partial.
        EXPECT_EQ(now.speakerNames.at("0"), "Anna");
        // Restores the earlier file so every round starts from the same content.
        std::filesystem::remove(voices.editsFile());
        TranscriptStorage::save(fromJsonText<TranscriptEdits>(earlier), voices.editsFile());
    }
}

}  // namespace
}  // namespace varnelo::test
