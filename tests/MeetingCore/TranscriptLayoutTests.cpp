#include "MeetingCore/TranscriptLayout.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace varnelo {
namespace {

const std::optional<std::string> none;

TranscriptSegment segment(double start, double end, std::string text, std::optional<std::string> speaker = "0",
                          AudioSource source = AudioSource::meeting) {
    return {Uuid::random(), start, end, source, std::move(speaker), std::move(text)};
}

// A document whose recognised segments are its shown ones.
TranscriptDocument document(std::vector<TranscriptSegment> segments) {
    TranscriptDocument value;
    value.rawSegments = segments;
    value.segments = std::move(segments);
    return value;
}

// One line per block: track, speaker, colour slot, number of segments and text.
std::vector<std::string> described(const std::vector<TranscriptBlock>& blocks) {
    std::vector<std::string> lines;
    for (const TranscriptBlock& block : blocks) {
        lines.push_back(std::string(storedName(block.speaker.source)) + " " + block.speaker.speakerID.value_or("-") +
                        " #" + std::to_string(block.colorIndex) + " " + std::to_string(block.segments.size()) + ": " +
                        block.text);
    }
    return lines;
}

std::vector<std::string> laidOut(std::vector<TranscriptSegment> segments) {
    return described(TranscriptLayout::blocks(document(std::move(segments)), false));
}

// `count` characters of two bytes each, then `last`.
std::string characters(std::size_t count, const std::string& last) {
    std::string text;
    for (std::size_t index = 0; index < count; ++index) text += "ü";
    return text + last;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(TranscriptLayout, GroupsRunsOfOneSpeakerAndGivesSlotsInOrderOfFirstAppearance) {
    EXPECT_EQ(laidOut({}), Lines{});
    EXPECT_EQ(laidOut({segment(0, 1, "Eins", "0"), segment(1, 2, "Zwei", "1"), segment(2, 3, "Drei", "0")}),
              (Lines{"meeting 0 #0 1: Eins", "meeting 1 #1 1: Zwei", "meeting 0 #0 1: Drei"}));
    // Without a speaker: one speaker per track; the same speaker ID on two tracks is two speakers.
    EXPECT_EQ(laidOut({segment(0, 1, "a", none), segment(1, 2, "b", none), segment(2, 3, "c", none, AudioSource::microphone),
                       segment(3, 4, "d", "0", AudioSource::microphone), segment(4, 5, "e", "0")}),
              (Lines{"meeting - #0 2: a b", "microphone - #1 1: c", "microphone 0 #2 1: d", "meeting 0 #3 1: e"}));
    // A blank segment of another speaker splits the run and claims a slot; one of the same
    // speaker is skipped, and the pause is measured from the last segment with text.
    EXPECT_EQ(laidOut({segment(0, 1, "Eins", "0"), segment(1, 2, " \n", "1"), segment(2, 3, "Zwei", "0"),
                       segment(3, 4.5, "", "0"), segment(5, 6, "Drei", "0"), segment(6, 7, "Vier", "2")}),
              (Lines{"meeting 0 #0 1: Eins", "meeting 1 #1 1: ", "meeting 0 #0 3: Zwei\n\nDrei", "meeting 2 #2 1: Vier"}));

    const auto blocks = TranscriptLayout::blocks(
        document({segment(0, 1, "Eins", "0"), segment(1, 2, "Zwei", "0"), segment(2, 3, "Drei", "1")}), false);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].id(), blocks[0].segments[0].id);
    EXPECT_EQ(blocks[1].firstSegment().text, "Drei");
}

TEST(TranscriptLayout, BreaksParagraphsAtPausesAndAtSentenceEndsOfLongParagraphs) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<TranscriptSegment> segments;
        std::string text;
    };
    const std::string long449 = characters(448, ".");
    const std::vector<Case> cases = {
        {"pause of exactly 2 s", {segment(0, 1, "a"), segment(3, 4, "b")}, "a\n\nb"},
        {"pause of 1.99 s", {segment(0, 1, "a"), segment(2.99, 4, "b")}, "a b"},
        {"overlap", {segment(0, 5, "a"), segment(3, 4, "b")}, "a b"},
        {"time that is not a number", {segment(0, 1, "a"), segment(nan, 9, "b")}, "a b"},
        {"wording trimmed, inner line break kept", {segment(0, 1, " \ta\nb \n"), segment(1, 2, "\u2028c ")}, "a\nb c"},
        // 449 characters and the separator make 450: a sentence end then starts a paragraph.
        {"449 characters ending a sentence", {segment(0, 1, long449), segment(1.5, 2, "b")}, long449 + "\n\nb"},
        {"448 characters ending a sentence", {segment(0, 1, characters(447, ".")), segment(1.5, 2, "b")},
         characters(447, ".") + " b"},
        {"lengths add up over segments",
         {segment(0, 1, characters(199, ".")), segment(1, 2, characters(199, ".")), segment(2, 3, characters(199, ".")),
          segment(3, 4, "b")},
         characters(199, ".") + " " + characters(199, ".") + " " + characters(199, ".") + "\n\nb"},
        {"a paragraph break starts the count anew",
         {segment(0, 1, long449), segment(1.5, 2, "c."), segment(2, 3, "d")},
         long449 + "\n\nc. d"},
        // A corrected wording with its own paragraph break leaves the count at its last part.
        {"last part of a wording with a paragraph break",
         {segment(0, 1, "a"), segment(1, 2, long449 + "\n\n\nZweit."), segment(2, 3, "Weiter")},
         "a " + long449 + "\n\n\nZweit. Weiter"},
    };
    for (const Case& testCase : cases) {
        const auto blocks = TranscriptLayout::blocks(document(testCase.segments), false);
        ASSERT_EQ(blocks.size(), 1u) << testCase.name;
        EXPECT_EQ(blocks[0].text, testCase.text) << testCase.name;
    }

    // Which last characters end a sentence, compared as whole characters.
    for (const auto& [last, ends] : std::vector<std::pair<std::string, bool>>{
             {".", true}, {"!", true}, {"?", true}, {"\u2026", true}, {"\"", true}, {"\u00BB", true},
             {"\u201C", true}, {")", false}, {"\u201D", false}, {".\u0301", false}, {"a", false}}) {
        const auto blocks =
            TranscriptLayout::blocks(document({segment(0, 1, characters(448, last)), segment(1, 2, "b")}), false);
        EXPECT_EQ(blocks.at(0).text.ends_with("\n\nb"), ends) << last;
    }
}

TEST(TranscriptLayout, OriginalShowsTheRecognisedWordingWithTheShownSpeakers) {
    TranscriptDocument value = document({segment(0, 1, "Hallo zusammen", "0"), segment(1, 2, "Wie geht es?", "0")});
    value.rawSegments[0].speakerID = "7";
    value.rawSegments[1].text = "Wie gehts";
    value.segments[0].text = "Hallo, zusammen!";
    // A shown segment without a recognised one keeps its own text.
    value.segments.push_back(segment(2, 3, "Ergänzt", "0"));

    EXPECT_EQ(described(TranscriptLayout::blocks(value, true)), Lines{"meeting 0 #0 3: Hallo zusammen Wie gehts Ergänzt"});
    EXPECT_EQ(described(TranscriptLayout::blocks(value, false)),
              Lines{"meeting 0 #0 3: Hallo, zusammen! Wie geht es? Ergänzt"});

    // A document that repeats an id loses no segment.
    value.segments.push_back(value.segments[0]);
    value.rawSegments.push_back(value.rawSegments[0]);
    EXPECT_EQ(TranscriptLayout::blocks(value, true).at(0).segments.size(), 4u);
}

}  // namespace varnelo
