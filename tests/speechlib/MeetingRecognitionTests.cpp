// The built-in recognizer on a real meeting spoken by flite at test time. Recognising the
// minute costs about ten seconds, so the meeting is recognised twice in all.

#include "WorkerRecords.hpp"

#include "support/SpokenMeeting.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace varnelo::test {

namespace {

// At most 30 % of script words may need an edit, e.g. 12 edits over 40 script words gives 0.30 and
// still passes.
constexpr double wordErrorLimit = 0.30;
// Seconds by which a matched word's start and end may differ from the script's timing.
constexpr double timeTolerance = 0.3;

// Pairs of equal words (script index, recognised index) on a cheapest edit path, and the
// number of edits (substitutions, insertions, deletions).
struct Alignment {
    std::vector<std::pair<std::size_t, std::size_t>> matches;
    std::size_t edits = 0;

    // Word-level edit distance: cost is a row-major table of (script + 1) by (heard + 1) cells,
    // where cell (i, j) holds the fewest edits turning the first i script words into the first j
    // heard words. E.g. script "a b" against heard "a c" costs 1 and matches only (0, 0).
    static Alignment of(const std::vector<std::string>& script, const std::vector<std::string>& heard) {
        const std::size_t rows = script.size() + 1;
        const std::size_t columns = heard.size() + 1;
        std::vector<std::size_t> cost(rows * columns);
        for (std::size_t i = 0; i < rows; ++i) {
            for (std::size_t j = 0; j < columns; ++j) {
                if (i == 0 || j == 0) {
                    // An empty prefix on either side costs one edit per word of the other, hence i
                    // + j.
                    cost[i * columns + j] = i + j;
                    continue;
                }
                const std::size_t change = script[i - 1] == heard[j - 1] ? 0 : 1;
                cost[i * columns + j] = std::min({cost[(i - 1) * columns + j - 1] + change,
                                                  cost[(i - 1) * columns + j] + 1, cost[i * columns + j - 1] + 1});
            }
        }
        Alignment alignment;
        alignment.edits = cost.back();
        // Walks back from the last cell, trying a diagonal step first, then a deletion, then an
        // insertion; matches are therefore collected from the end backwards, and words left once
        // either side reaches zero stay unmatched.
        for (std::size_t i = script.size(), j = heard.size(); i > 0 && j > 0;) {
            const std::size_t change = script[i - 1] == heard[j - 1] ? 0 : 1;
            if (cost[i * columns + j] == cost[(i - 1) * columns + j - 1] + change) {
                if (change == 0) {
                    alignment.matches.emplace_back(i - 1, j - 1);
                }
                --i;
                --j;
            } else if (cost[i * columns + j] == cost[(i - 1) * columns + j] + 1) {
                --i;
            } else {
                --j;
            }
        }
        return alignment;
    }
};

// Writes a four-byte "GGUF" file under the published model's name and returns its path.
std::filesystem::path publishedModel(const std::filesystem::path& folder) {
    // Not a stand-in file, as the published model would be: the built-in engine runs.
    const std::filesystem::path model = folder / "nemotron-3.5-asr-streaming-0.6b.q8_0.gguf";
    std::ofstream(model, std::ios::binary) << "GGUF";
    return model;
}

TEST(MeetingRecognition, RecognisesTheMeetingWithinTheErrorAndTimeBoundsTheSameEachTime) {
    const TempDirectory folder;
    const SpokenMeeting meeting = SpokenMeeting::budgetMeeting(folder.path());
    const Recognizer recognizer = createRecognizer(publishedModel(folder.path()));

    const Recognition recognition = recognize(recognizer.get(), meeting.samples());
    ASSERT_EQ(recognition.status, NEMO_SPEECH_OK) << recognition.error;
    std::vector<std::string> script;
    for (const auto& word : meeting.words()) {
        script.push_back(word.text);
    }
    std::vector<std::string> heard;
    std::string joined;
    for (const Word& word : recognition.words) {
        ASSERT_TRUE(word.text.has_value());
        heard.push_back(*word.text);
        // Words are joined by single spaces with none in front, so the transcript must equal
        // exactly that.
        joined += (joined.empty() ? "" : " ") + *word.text;
    }
    EXPECT_EQ(recognition.transcript, joined);

    const Alignment alignment = Alignment::of(script, heard);
    // Word error rate is edits over script length.
    const double wordErrors = static_cast<double>(alignment.edits) / static_cast<double>(script.size());
    EXPECT_LE(wordErrors, wordErrorLimit) << "heard: " << joined;
    // At least half the script words must be matched, so the timing checks below cover a real part
    // of the meeting.
    ASSERT_GE(alignment.matches.size(), script.size() / 2);
    for (const auto& [spoken, recognised] : alignment.matches) {
        SCOPED_TRACE("word " + script[spoken]);
        EXPECT_NEAR(recognition.words[recognised].startMilliseconds / 1000.0, meeting.words()[spoken].startSeconds,
                    timeTolerance);
        EXPECT_NEAR(recognition.words[recognised].endMilliseconds / 1000.0, meeting.words()[spoken].endSeconds,
                    timeTolerance);
    }

    // A second recognition with the same recognizer must equal the first in every field, timings
    // included.
    EXPECT_EQ(recognize(recognizer.get(), meeting.samples()), recognition) << "a second run differs";
}

TEST(MeetingRecognition, DigitalSilenceYieldsNoWordsAndNoAudioAnEmptyText) {
    const TempDirectory folder;
    const Recognizer recognizer = createRecognizer(publishedModel(folder.path()));

    const Recognition silence = recognize(recognizer.get(), std::vector<float>(16000 * 5, 0.0f));
    ASSERT_EQ(silence.status, NEMO_SPEECH_OK) << silence.error;
    EXPECT_TRUE(silence.words.empty()) << "invented: " << silence.transcript.value_or("");

    // Values that are no numbers are taken as silence rather than handed to the engine.
    std::vector<float> broken(16000 * 5, std::numeric_limits<float>::quiet_NaN());
    // The first 8000 samples become +infinity and the other 72000 stay NaN; the result must equal
    // that of plain silence.
    std::fill(broken.begin(), broken.begin() + 8000, std::numeric_limits<float>::infinity());
    EXPECT_EQ(recognize(recognizer.get(), broken), silence);

    // Empty input still yields a result, with no words and an empty transcript rather than none.
    const Recognition nothing = recognize(recognizer.get(), {});
    ASSERT_EQ(nothing.status, NEMO_SPEECH_OK) << nothing.error;
    EXPECT_TRUE(nothing.hasResult);
    EXPECT_TRUE(nothing.words.empty());
    EXPECT_EQ(nothing.transcript, "");
}

// Three create, recognise, destroy cycles must give identical results; each recognizer is released
// at the end of its loop body.
TEST(MeetingRecognition, RepeatedCreateRecogniseDestroyLeavesNothingBehind) {
    const TempDirectory folder;
    const SpokenMeeting::Turn greeting[] = {{"slt", "Good morning everyone."}};
    const SpokenMeeting spoken = SpokenMeeting::speak(folder.path(), greeting, 0.5, 3.0);
    const std::filesystem::path model = publishedModel(folder.path());

    std::optional<Recognition> first;
    for (int cycle = 0; cycle < 3; ++cycle) {
        const Recognizer recognizer = createRecognizer(model);
        const Recognition recognition = recognize(recognizer.get(), spoken.samples());
        ASSERT_EQ(recognition.status, NEMO_SPEECH_OK) << recognition.error;
        EXPECT_FALSE(recognition.words.empty());
        if (first) {
            EXPECT_EQ(recognition, *first) << "cycle " << cycle;
        }
        first = recognition;
    }
#if defined(__SANITIZE_ADDRESS__)
    // With AddressSanitizer on, LeakSanitizer's recoverable check returns nonzero if anything
    // leaked by now.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

}  // namespace

}  // namespace varnelo::test
