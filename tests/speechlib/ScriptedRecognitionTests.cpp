// Scripted recognizers answer from their model file, so that the speech worker can be tested
// against exact words, times, missing texts and failures.

#include "WorkerRecords.hpp"

#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

namespace varnelo::test {

namespace {

// One second of samples at the 16000 Hz rate that recognize passes, so the trace test expects
// 16000 samples in its first recognize line.
const std::vector<float> someAudio(16000, 0.1f);

// The script mixes a comment, a blank line, a CRLF line ending, a negative start time, a word
// without text, an empty text left by a trailing space, punctuation, non-ASCII letters and a time
// near 60 seconds; the expectations require each to come back exactly as scripted, and the
// transcript keeps its surrounding spaces.
TEST(ScriptedRecognition, ReturnsExactlyTheScriptedWordsTimesAndTexts) {
    const TempDirectory folder;
    const auto model = writeStandinModel(folder / "asr.gguf",
                                         "# a comment and a blank line are skipped\n\n"
                                         "kind=asr-script\r\n"
                                         "word=-5 400 Guten\n"
                                         "null-word=450 480\n"
                                         "word=500 900 \n"
                                         "word=950 1300 Morgen, Frau Dr. Weiß!\n"
                                         "word=59990 60050 Ende\n"
                                         "transcript=  Guten Morgen  \n");
    const Recognizer recognizer = createRecognizer(model);
    const Recognition recognition = recognize(recognizer.get(), someAudio);

    // The error text is streamed so that a failing status shows the library's last-error message.
    ASSERT_EQ(recognition.status, NEMO_SPEECH_OK) << recognition.error;
    ASSERT_TRUE(recognition.hasResult);
    // Words keep script order; a null-word line gives std::nullopt (the word text call returned
    // null), while "word=500 900 " gives an empty string, so the two stay distinct.
    EXPECT_EQ(recognition.words, (std::vector<Word>{{"Guten", -5, 400},
                                                    {std::nullopt, 450, 480},
                                                    {"", 500, 900},
                                                    {"Morgen, Frau Dr. Weiß!", 950, 1300},
                                                    {"Ende", 59990, 60050}}));
    EXPECT_EQ(recognition.transcript, "  Guten Morgen  ");
}

// Call sections apply by call number, counted from 0 for each recognizer: calls 1 to 3 take their
// sections' fail, no-result and transcript-only answers, while calls 0 and 4, which have no
// section, fall back to the lines before the first section.
TEST(ScriptedRecognition, CallSectionsInjectFailuresAndMissingResults) {
    const TempDirectory folder;
    const auto model = writeStandinModel(folder / "asr.gguf",
                                         "kind=asr-script\n"
                                         "word=0 300 immer\n"
                                         "transcript=immer\n"
                                         "call=1\n"
                                         "fail=Das Modell ist ausgefallen.\n"
                                         "call=2\n"
                                         "no-result=1\n"
                                         "call=3\n"
                                         "transcript=Text ohne Wörter\n");
    const Recognizer recognizer = createRecognizer(model);
    Recognition everyCall;
    everyCall.hasResult = true;
    everyCall.words = {{"immer", 0, 300}};
    everyCall.transcript = "immer";
    // Only status and error are set, because recognize returns right after a failing status
    // without reading any result.
    Recognition failed;
    failed.status = NEMO_SPEECH_ERROR_ENGINE;
    failed.error = "Das Modell ist ausgefallen.";
    // Left at its defaults (status 0, no result, no words, no transcript), which is what recognize
    // returns when the call succeeds but hands back a null result.
    Recognition noResult;
    // A section with only a transcript line gives no words at all, so a section replaces the
    // scripted words rather than adding to them.
    Recognition textOnly;
    textOnly.hasResult = true;
    textOnly.transcript = "Text ohne Wörter";

    const Recognition expected[] = {everyCall, failed, noResult, textOnly, everyCall};
    for (std::size_t call = 0; call < std::size(expected); ++call) {
        EXPECT_EQ(recognize(recognizer.get(), someAudio), expected[call]) << "call " << call;
    }
    // A second recognizer of the same file counts its own calls.
    EXPECT_EQ(recognize(createRecognizer(model).get(), someAudio), everyCall);
}

TEST(ScriptedRecognition, WithoutTheWordTimeFlagOnlyTheTranscriptComes) {
    const TempDirectory folder;
    const auto model = writeStandinModel(folder / "asr.gguf", "kind=asr-script\nword=0 300 ja\ntranscript=ja\n");
    const Recognizer recognizer = createRecognizer(model);
    RecognitionOptions options("auto", {}, 2.0f);
    // Byte 25 is the one the RecognitionOptions constructor sets to 1 and the trace reports as
    // wordTimes; clearing it must empty the word list while the transcript still comes.
    options.options.put<std::uint8_t>(25, 0);

    const Recognition recognition = recognize(recognizer.get(), someAudio, options);
    EXPECT_EQ(recognition.status, NEMO_SPEECH_OK);
    EXPECT_TRUE(recognition.words.empty());
    EXPECT_EQ(recognition.transcript, "ja");
}

// Calls the C result functions directly with out-of-range alternative and word indexes and with a
// null result; they answer null, NEMO_SPEECH_NO_TIME or 0, and the last-error text is checked
// after a bad word index and after a null result.
TEST(ScriptedRecognition, ResultCallsOutsideTheResultAnswerEmptyWithAText) {
    const TempDirectory folder;
    const auto model = writeStandinModel(folder / "asr.gguf", "kind=asr-script\nword=0 300 ja\ntranscript=ja\n");
    const Recognizer recognizer = createRecognizer(model);
    const RecognitionOptions options("de-DE", {}, 2.0f);
    nemo_speech_asr_result* result = nullptr;
    // Recognizes directly rather than through recognize so that the result stays alive for the
    // calls below; it is freed with nemo_speech_asr_result_destroy at the end.
    ASSERT_EQ(nemo_speech_asr_recognize_f32(recognizer.get(), options.record(), someAudio.data(), 16000, 16000, &result),
              NEMO_SPEECH_OK);

    EXPECT_EQ(nemo_speech_asr_result_word_text(result, 0, 1), nullptr);
    EXPECT_STREQ(nemo_speech_asr_last_error(), "Das Erkennungsergebnis hat kein Wort 1 in Alternative 0.");
    EXPECT_EQ(nemo_speech_asr_result_word_start_time(result, 0, -1), NEMO_SPEECH_NO_TIME);
    EXPECT_EQ(nemo_speech_asr_result_word_end_time(result, 1, 0), NEMO_SPEECH_NO_TIME);
    EXPECT_EQ(nemo_speech_asr_result_word_count(result, 1), 0);
    EXPECT_EQ(nemo_speech_asr_result_transcript(result, 1), nullptr);
    EXPECT_EQ(nemo_speech_asr_result_word_count(nullptr, 0), 0);
    EXPECT_EQ(nemo_speech_asr_result_transcript(nullptr, 0), nullptr);
    EXPECT_STREQ(nemo_speech_asr_last_error(), "Das Erkennungsergebnis fehlt.");
    nemo_speech_asr_result_destroy(result);
}

// Sets NEMO_STANDIN_TRACE for one test.
class TraceFile {
public:
    // The variable is set here and removed in the destructor, so tracing lasts exactly as long as
    // this object; copying is deleted so that a copy's destructor cannot unset it early.
    explicit TraceFile(std::filesystem::path path) : path_(std::move(path)) {
        ::setenv("NEMO_STANDIN_TRACE", path_.c_str(), 1);
    }
    ~TraceFile() { ::unsetenv("NEMO_STANDIN_TRACE"); }
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // Parses each line as one JSON document, so a line that is not valid JSON makes parse throw; a
    // missing file gives an empty vector because the first getline already fails.
    std::vector<nlohmann::json> lines() const {
        std::vector<nlohmann::json> parsed;
        std::ifstream file(path_);
        for (std::string line; std::getline(file, line);) {
            parsed.push_back(nlohmann::json::parse(line));
        }
        return parsed;
    }

private:
    std::filesystem::path path_;
};

// Both recognitions run in an inner scope so that the recognizer is destroyed before the trace is
// read, giving exactly four lines: create, two recognize events and destroy. The recognizer id is
// taken from the first line, since its value is not known in advance.
TEST(ScriptedRecognition, TheTraceShowsWhatTheCallerPassed) {
    const TempDirectory folder;
    const auto model = writeStandinModel(folder / "asr.gguf", "kind=asr-script\nword=0 300 ja\n");
    const TraceFile trace(folder / "trace.jsonl");
    {
        const Recognizer recognizer = createRecognizer(model);
        const RecognitionOptions withPhrases("de-DE", {"Varnelo", "Brevalor"}, 2.5f);
        const RecognitionOptions withoutPhrases("auto", {}, 2.0f);
        recognize(recognizer.get(), someAudio, withPhrases);
        recognize(recognizer.get(), std::span(someAudio).first(480), withoutPhrases);
    }
    const std::vector<nlohmann::json> lines = trace.lines();
    ASSERT_EQ(lines.size(), 4U);
    const auto id = lines[0]["recognizer"];
    EXPECT_EQ(lines[0], (nlohmann::json{{"event", "asr_create"}, {"recognizer", id}, {"model", model.string()}}));
    EXPECT_EQ(lines[1], (nlohmann::json{{"event", "recognize"},
                                        {"recognizer", id},
                                        {"language", "de-DE"},
                                        {"wordTimes", true},
                                        {"samples", 16000},
                                        {"sampleRate", 16000},
                                        {"contexts", 1},
                                        {"phrases", {"Varnelo", "Brevalor"}},
                                        {"boost", 2.5}}));
    // With no phrases, the options hold a null context pointer and a count of 0, so the trace
    // shows zero contexts, an empty phrase list and a null boost.
    EXPECT_EQ(lines[2]["language"], "auto");
    EXPECT_EQ(lines[2]["samples"], 480);
    EXPECT_EQ(lines[2]["contexts"], 0);
    EXPECT_EQ(lines[2]["phrases"], nlohmann::json::array());
    EXPECT_TRUE(lines[2]["boost"].is_null());
    EXPECT_EQ(lines[3], (nlohmann::json{{"event", "asr_destroy"}, {"recognizer", id}}));
}

}  // namespace

}  // namespace varnelo::test
