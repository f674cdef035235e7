// The engine inside this process: recognition of one window through scripted models, the
// checks around it, and when the recogniser is (re)loaded.

#include "support/SpeechWorkerFolder.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "Vocatrix/Engine.hpp"
#include "support/Failures.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace varnelo::test {

namespace {

// A window of two chunks with a gap of 0.03 seconds between them: 0–10 s and 10.03–15.03 s.
TranscriptionWindow twoChunkWindow(SpeechWorkerFolder& folder) {
    // Both chunks are on the meeting track. The second starts at 10.03 s, 0.03 s after the first
    // one's 10 s end, which gives the gap the cases below measure.
    const auto windows = folder.recordMeeting(
        Uuid::random(), {{AudioSource::meeting, tone(10), 0}, {AudioSource::meeting, tone(5), 10.03}}, std::nullopt, false);
    // Uses EXPECT because the helper returns a value. If no window was made, at(0) throws instead.
    EXPECT_EQ(windows.size(), 1u);
    return windows.at(0);
}

struct Word {
    std::string text;
    double start;
    double end;
};

// Prints each word as [text start-end] and then each segment as {text start-end}, with six
// significant digits. An empty result gives an empty string, which the blank-transcript cases
// expect.
std::string describe(const SpeechResult& result) {
    std::ostringstream text;
    text.precision(6);
    for (const TranscriptWord& word : result.words) {
        text << "[" << word.text << " " << word.startSeconds << "-" << word.endSeconds << "]";
    }
    for (const TranscriptSegment& segment : result.segments) {
        text << " {" << segment.text << " " << segment.startSeconds << "-" << segment.endSeconds << "}";
    }
    return text.str();
}

// Spreads count one-unit-long words over 0–15000 in the script's time units, which spans the 15 s
// window. For count 20001, the last index 20000 gives 20000 * 15000 / 20001 = 14999, and the
// product stays within int.
std::string manyWords(int count) {
    std::string lines;
    for (int index = 0; index < count; ++index) {
        const int start = index * 15000 / count;
        lines += "word=" + std::to_string(start) + " " + std::to_string(start + 1) + " w\n";
    }
    return lines;
}

// Script times are read against the 15 s of concatenated window audio and then moved onto
// recording time. For example, 10200 lies past the first chunk's 10 s, so it gains the 0.03 s gap
// and becomes 10.23. Times before 0 or past the audio's end are held at 0 and 15.03.
TEST(Engine, TurnsTheRecognisersWordsIntoTimedWordsAndSegments) {
    const struct {
        const char* name;
        std::string script;
        std::string expected;
    } cases[] = {
        {"times are placed in the chunk they fall into",
         "word=-5 400 Vorher\nword=9990 10200 über\nword=10300 10500 Grenze.\nword=15500 16000 danach\n",
         "[Vorher 0-0.4][über 9.99-10.23][Grenze. 10.33-10.53][danach 15.03-15.03]"
         " {Vorher 0-0.4} {über Grenze. 9.99-10.53} {danach 15.03-15.03}"},
        {"a word without text is left out, an empty word is kept",
         "word=0 300 eins\nnull-word=400 500\nword=600 700 \nword=800 900 zwei\n",
         "[eins 0-0.3][ 0.6-0.7][zwei 0.8-0.9] {eins  zwei 0-0.9}"},
        {"a transcript of blanks without words gives an empty result", "transcript=   \n", ""},
        {"no words and no transcript give an empty result", "", ""},
        {"words but no transcript", "word=100 200 nur\n", "[nur 0.1-0.2] {nur 0.1-0.2}"},
        {"text without usable times", "transcript=Hallo zusammen\n",
         "Erkennung lieferte Text ohne verwertbare Zeitmarken."},
        {"no result at all", "no-result=1\n", "Spracherkennung lieferte kein Ergebnis."},
        {"the library's own failure", "fail=Der Erkenner ist ausgefallen.\n", "Der Erkenner ist ausgefallen."},
        {"a segment text the transcript cannot hold", "word=0 100 " + std::string(20001, 'a') + "\n",
         "Ungültige Zeitmarken oder Textsegmente vom Sprachmodell."},
        {"20001 words", manyWords(20001), "Sprachergebnis überschreitet die erlaubte Größe."},
    };
    for (const auto& test : cases) {
        // A fresh folder and engine for each case keep the scripted model of one case from
        // affecting the next.
        EngineFolder folder({std::nullopt, "kind=asr-script\n" + test.script, scriptedModels().diarization});
        const TranscriptionWindow window = twoChunkWindow(folder);
        Engine engine(folder.root, folder.models);
        // Yields either the description or the invalidData error message, so the expected column
        // can hold both results and failures.
        const std::string outcome = resultOrMeetingError(MeetingError::Kind::invalidData, [&] {
            const SpeechResult result = engine.transcribe(window);
            EXPECT_EQ(result.windowID, window.id());
            EXPECT_EQ(result.version, 2);
            return describe(result);
        });
        EXPECT_EQ(outcome, test.expected) << test.name;
    }
}

// 20000 words pass while 20001 fail with the size message above, so the limit falls exactly
// between them.
TEST(Engine, AcceptsTwentyThousandWords) {
    EngineFolder folder({std::nullopt, "kind=asr-script\n" + manyWords(20000), scriptedModels().diarization});
    const TranscriptionWindow window = twoChunkWindow(folder);
    Engine engine(folder.root, folder.models);
    EXPECT_EQ(engine.transcribe(window).words.size(), 20000u);
}

// None of the 121 chunks exists on disk. Getting the window message rather than a read failure
// shows that the chunk count is checked before any audio is read.
TEST(Engine, RefusesWindowsOfNoOrMoreThan120ChunksBeforeReadingAudio) {
    EngineFolder folder;
    Engine engine(folder.root, folder.models);
    TranscriptionWindow window{Uuid::random(), AudioSource::meeting, {}};
    EXPECT_EQ(meetingErrorOf(MeetingError::Kind::invalidData, [&] { engine.transcribe(window); }), "Ungültiges Fenster.");
    // None of these chunks exists on disk.
    for (int index = 0; index < 121; ++index) {
        // Each chunk gets its index as sequence and starts 0.5 s after the previous one.
        window.chunks.emplace_back(Uuid::random(), window.sessionID, AudioSource::meeting, index, index * 0.5, 8000, 16000);
    }
    EXPECT_EQ(meetingErrorOf(MeetingError::Kind::invalidData, [&] { engine.transcribe(window); }), "Ungültiges Fenster.");
}

// The model set has no recogniser file, only the diarization model.
TEST(Engine, NeedsNoRecogniserForSilenceAndLoadsOneAgainAfterAFailedLoad) {
    EngineFolder folder({std::nullopt, std::nullopt, scriptedModels().diarization});
    // 32000 zero samples form a silent window, whereas the tone window contains sound the
    // recogniser must hear.
    const TranscriptionWindow silent =
        folder.recordMeeting(Uuid::random(), {{AudioSource::meeting, std::vector<float>(32000), 0}}, std::nullopt, false)
            .at(0);
    const TranscriptionWindow spoken =
        folder.recordMeeting(Uuid::random(), {{AudioSource::meeting, tone(2), 0}}, std::nullopt, false).at(0);
    Engine engine(folder.root, folder.models);

    const SpeechResult silence = engine.transcribe(silent);
    EXPECT_EQ(silence.windowID, silent.id());
    EXPECT_TRUE(silence.words.empty());
    EXPECT_TRUE(silence.segments.empty());
    // Failing only on the spoken window shows that silence was answered without loading a
    // recogniser.
    EXPECT_EQ(meetingErrorOf(MeetingError::Kind::notConfigured, [&] { engine.transcribe(spoken); }),
              "Modell asr fehlt oder ist unvollständig.");
    // An absent model file fails before the library's create call, so the failed attempt leaves no
    // asr_create in the trace.
    EXPECT_TRUE(folder.traced("asr_create").empty());

    // The same engine instance must notice the newly written models. Its earlier failure is not
    // kept.
    folder.writeModels(scriptedModels());
    EXPECT_EQ(engine.transcribe(spoken).words.size(), 3u);
    EXPECT_EQ(engine.transcribe(spoken).words.size(), 3u);
    // Two transcriptions with a single create show that the loaded recogniser is reused.
    EXPECT_EQ(folder.traced("asr_create").size(), 1u) << "loaded once the file is there, then kept";
}

}  // namespace

}  // namespace varnelo::test
