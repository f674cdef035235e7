/*
 * Checks SpeakerNamesForm and TranscriptCorrectionForm on transcripts built in memory rather than
 * loaded from files. The speaker form is tested for its speaker list with labels and first words,
 * its own-microphone note, and how it keeps names across generations. The correction form is
 * tested for its blank-text check and its editor title. Each document uses the same segments for
 * its raw and shown lists, and carries a diarization result with random ids and a chosen version.
 */
#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/TranscriptDocument.hpp"
#include "MeetingCore/TranscriptLayout.hpp"
#include "VarneloApp/viewmodel/results/SpeakerNamesForm.hpp"
#include "VarneloApp/viewmodel/results/TranscriptCorrectionForm.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnelo {
namespace {

// Makes a one-second segment with a fresh random id.
TranscriptSegment said(double start, AudioSource source, std::optional<std::string> speaker, std::string text) {
    return {Uuid::random(), start, start + 1, source, std::move(speaker), std::move(text)};
}

// With raw and shown segments equal, the document has no text corrections. The diarization version
// defaults to 2.
TranscriptDocument documentOf(std::vector<TranscriptSegment> segments, int diarizationVersion = 2) {
    TranscriptDocument document;
    document.rawSegments = segments;
    document.segments = std::move(segments);
    document.diarization = DiarizationResult(Uuid::random(), Uuid::random(), true, {}, diarizationVersion);
    return document;
}

// Speakers are sorted by code point, so "10" comes before "2" and "mic:" before "mic:0". Each
// appears once, with the words of its first segment ("Null spricht zuerst", not "wieder"). A
// segment without a speaker is not listed. "mic:N" is labelled "Sprecher N · Mikrofon", while
// "mic:" with no number keeps its raw id in the label.
TEST(SpeakerNamesForm, ListsEachSpeakerOnceInCodePointOrderWithItsLabelAndFirstWords) {
    const TranscriptDocument document = documentOf({
        said(0, AudioSource::meeting, "2", "Zwei spricht"),
        said(1, AudioSource::meeting, "10", "Zehn spricht"),
        said(2, AudioSource::microphone, "mic:1", "Mikrofon eins"),
        said(3, AudioSource::meeting, "0", "Null spricht zuerst"),
        said(4, AudioSource::meeting, "0", "Null spricht wieder"),
        said(5, AudioSource::microphone, "mic:0", "Mikrofon null"),
        said(6, AudioSource::meeting, "1", "Eins"),
        said(7, AudioSource::microphone, "mic:", "Ohne Nummer"),
        said(8, AudioSource::microphone, std::nullopt, "Niemand"),
    });
    std::vector<std::string> listed;
    for (const SpeakerNamesForm::Speaker& speaker : SpeakerNamesForm::speakers(document)) {
        listed.push_back(speaker.id + " | " + speaker.label + " | " + speaker.sample);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{
                          "0 | Sprecher 0 | Null spricht zuerst",
                          "1 | Sprecher 1 | Eins",
                          "10 | Sprecher 10 | Zehn spricht",
                          "2 | Sprecher 2 | Zwei spricht",
                          "mic: | Sprecher mic: | Ohne Nummer",
                          "mic:0 | Sprecher 0 · Mikrofon | Mikrofon null",
                          "mic:1 | Sprecher 1 · Mikrofon | Mikrofon eins",
                      }));
}

TEST(SpeakerNamesForm, TheOwnMicrophoneIsNotedOnlyWhenItHasSpeechAndIsNotDiarized) {
    struct Case {
        const char* name;
        AudioSource source;
        int diarizationVersion;
        bool noted;
    };
    // Only a microphone segment under diarization version 1 gets the note. A diarized microphone
    // and meeting-only sound do not.
    for (const Case& scenario : {Case{"microphone, one-track assignment", AudioSource::microphone, 1, true},
                                 Case{"microphone diarized", AudioSource::microphone, 2, false},
                                 Case{"meeting sound only", AudioSource::meeting, 1, false}}) {
        SCOPED_TRACE(scenario.name);
        const TranscriptDocument document = documentOf({said(0, scenario.source, std::nullopt, "Hallo")}, scenario.diarizationVersion);
        EXPECT_EQ(SpeakerNamesForm::showsOwnMicrophone(document), scenario.noted);
    }
}

TEST(SpeakerNamesForm, KeepsEveryEditAndStartsEmptyForAnotherAssignment) {
    TranscriptDocument document = documentOf({said(0, AudioSource::meeting, "0", "Hallo")});
    document.edits.speakerNames = {{"0", "Anna"}, {"7", "Gustav"}};
    document.edits.speakerGeneration = document.diarization->generation;
    SpeakerNamesForm form(document);
    // The form lists a stored name even for speaker "7", who never speaks. It also matches the
    // generation of the assignment.
    EXPECT_EQ(form.names(), document.edits.speakerNames);
    EXPECT_EQ(form.generation(), document.diarization->generation);
    // Clearing a name keeps it as an empty entry in the form rather than removing the key, and
    // saving stays allowed.
    form.setName("0", "");
    EXPECT_EQ(form.names(), (std::map<std::string, std::string>{{"0", ""}, {"7", "Gustav"}}));
    EXPECT_TRUE(form.canSave());

    // Once the stored generation no longer matches the diarization, a new form starts with no
    // names.
    document.edits.speakerGeneration = Uuid::random();
    EXPECT_TRUE(SpeakerNamesForm(document).names().empty());
}

TEST(TranscriptCorrectionForm, SavesOnlyWhileNoSegmentIsBlank) {
    const TranscriptDocument document = documentOf({said(0, AudioSource::meeting, std::nullopt, "Erster Satz"),
                                                    said(1, AudioSource::meeting, std::nullopt, "Zweiter Satz")});
    TranscriptCorrectionForm form(TranscriptLayout::blocks(document, false).front(), document);
    ASSERT_EQ(form.texts().size(), 2u);
    // Segments without a speaker give a block that offers no name.
    EXPECT_FALSE(form.offersName());
    const Uuid second = document.segments[1].id;
    for (const auto& [text, saves] : std::vector<std::pair<std::string, bool>>{
             {"", false}, {"  \n\t", false}, {"\u2028", false}, {" Satz ", true}, {"Zweiter Satz", true}}) {
        SCOPED_TRACE(text);
        form.setText(second, text);
        EXPECT_EQ(form.text(second), text);
        EXPECT_EQ(form.canSave(), saves);
    }
    // The editor name is a fixed German prefix followed by the given time text.
    EXPECT_EQ(TranscriptCorrectionForm::editorName("00:01:05"), "Transkript-Korrektur 00:01:05");
}

}  // namespace
}  // namespace varnelo
