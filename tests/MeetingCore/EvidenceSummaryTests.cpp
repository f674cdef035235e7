/*
 * Checks EvidenceSummary::sourceQuote and validate against a fixed seven-segment transcript, and
 * checks its JSON round trip. The transcript mixes precomposed and decomposed umlauts, a blank
 * segment, and a long segment whose owner and due date sit past the 360-character quote. Both
 * checks are table-driven. quoteOf and validation turn an invalidData MeetingError into its
 * message, so each case states either the expected text or test::noFailure. The expected German
 * messages are kept as constants and compared exactly.
 */
#include "MeetingCore/EvidenceSummary.hpp"
#include "MeetingCore/MeetingError.hpp"

#include "support/Failures.hpp"
#include "support/JsonRecordChecks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnelo {
namespace {

const std::string unknownSources = "Zusammenfassung enthält fehlende oder unbekannte Quellen.";
const std::string blankQuote = "Die Quellenstelle enthält keinen Text.";
const std::string quoteMismatch = "Eine Quellenstelle stimmt nicht mit dem Transkript überein.";
const std::string ownerMissing = "Verantwortlicher ist nicht in der Quellenstelle genannt.";
const std::string dueDateMissing = "Termin ist nicht in der Quellenstelle genannt.";
const std::string tooManyPoints = "Zu viele Zusammenfassungspunkte.";
const std::string valid = test::noFailure;

// Appends 10 + number as the last two digits, so id(1) ends in 11 and id(89) ends in 99, which no
// transcript segment uses.
Uuid id(int number) {
    return *Uuid::parse("3F2504E0-4F89-41D3-9A0C-0000000000" + std::to_string(10 + number));
}

// 40 characters ending in a space; "ä" is written as "a" and a combining mark, so the cut at
// 360 characters must count characters, not bytes or scalars.
const std::string planningSentence = "Wir planen die na\u0308chsten Schritte genau. ";

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int index = 0; index < times; ++index) result += text;
    return result;
}

// The transcript in its order. Segment 2 writes "ü" decomposed, segment 1 precomposed.
const std::vector<TranscriptSegment>& transcript() {
    // Built once as a static, so the returned reference stays valid. Segment 3 is nine
    // 40-character sentences, exactly 360 characters, before its owner sentence. Segment 5 is
    // blank and has no speaker.
    static const std::vector<TranscriptSegment> segments{
        {id(1), 0, 4, AudioSource::meeting, "1", "Wir beschließen: Das Budget für das dritte Quartal wird erhöht."},
        {id(2), 4, 8, AudioSource::meeting, "2", "Herr Ku\u0308hn u\u0308bernimmt den Bericht bis Freitag."},
        {id(3), 8, 40, AudioSource::microphone, "mic:1",
         repeated(planningSentence, 9) + "Verantwortlich ist Lea Schmidt, fällig am 30. Juni."},
        {id(4), 40, 42, AudioSource::meeting, "1", "Was kostet die Lizenz?"},
        {id(5), 42, 43, AudioSource::meeting, std::nullopt, "  \n "},
        {id(6), 43, 44, AudioSource::microphone, "mic:1", "Das kläre ich"},
        {id(7), 44, 45, AudioSource::microphone, "mic:1", "bis morgen."},
    };
    return segments;
}

// Bullet fields go in the order text, sources, quote, owner, due date. The text defaults to "Ein
// Punkt", and owner and due date are absent by default.
EvidenceBullet point(std::vector<Uuid> sources, std::string quote, std::optional<std::string> owner = std::nullopt,
                     std::optional<std::string> dueDate = std::nullopt, std::string text = "Ein Punkt") {
    return {std::move(text), std::move(sources), std::move(quote), std::move(owner), std::move(dueDate)};
}

EvidenceSummary overviewOf(const EvidenceBullet& bullet) {
    // The aggregate order is overview, decisions, tasks, open questions, so this bullet is the
    // only entry, in overview.
    return {{bullet}, {}, {}, {}};
}

std::string validation(const EvidenceSummary& summary) {
    return test::meetingErrorOf(MeetingError::Kind::invalidData, [&] { summary.validate(transcript()); });
}

std::string quoteOf(const std::vector<Uuid>& ids) {
    return test::resultOrMeetingError(MeetingError::Kind::invalidData,
                                      [&] { return EvidenceSummary::sourceQuote(ids, transcript()); });
}

// Deals points round-robin over the four lists: 101 points give 26 in overview and 25 in each
// other list, so the limit counts the total. Each point quotes id(4) whole.
EvidenceSummary wellFormedPoints(std::size_t count) {
    EvidenceSummary summary;
    for (std::size_t index = 0; index < count; ++index) {
        auto& list = index % 4 == 0 ? summary.overview
                     : index % 4 == 1 ? summary.decisions
                     : index % 4 == 2 ? summary.tasks
                                      : summary.openQuestions;
        list.push_back(point({id(4)}, "Was kostet die Lizenz?"));
    }
    return summary;
}

}  // namespace

// sourceQuote joins cited segments with one space in transcript order, whatever the id order.
// Blank text inside the range is kept: "Lizenz?" + " " + "  \n " + " " + "Das" gives "Lizenz?   \n
// Das". More than three ids, none, a repeat or an unknown id give unknownSources. The
// 360-character cut ends on a space, which is then trimmed.
TEST(EvidenceSummary, SourceQuoteFollowsTranscriptOrderAndCutsAt360Characters) {
    const struct {
        const char* name;
        std::vector<Uuid> ids;
        std::string expected;
    } cases[] = {
        {"one segment", {id(4)}, "Was kostet die Lizenz?"},
        {"ids against transcript order", {id(7), id(6)}, "Das kläre ich bis morgen."},
        {"three segments, a blank one among them", {id(6), id(5), id(4)}, "Was kostet die Lizenz?   \n  Das kläre ich"},
        {"cut at 360 characters, then trimmed", {id(3)}, repeated(planningSentence, 9).substr(0, repeated(planningSentence, 9).size() - 1)},
        {"no id", {}, unknownSources},
        {"four ids", {id(1), id(2), id(4), id(6)}, unknownSources},
        {"repeated id", {id(1), id(1)}, unknownSources},
        {"unknown id", {id(1), id(89)}, unknownSources},
        {"only blank text", {id(5)}, blankQuote},
    };
    for (const auto& c : cases) EXPECT_EQ(quoteOf(c.ids), c.expected) << c.name;
}

TEST(EvidenceSummary, ValidationAcceptsBackedPointsAndNamesTheFirstFault) {
    const std::string text2000 = repeated("a\u0308", 2000);  // 2000 characters, 6000 bytes
    const std::string text2001 = repeated("a", 1999) + "  ";
    // An empty quote gives unknownSources, while a whitespace-only quote gives quoteMismatch.
    // Owner and due date are searched in the full cited text, not in the 360-character quote.
    // Empty ones are skipped, but a whitespace-only owner fails. validate accepts four sources,
    // where sourceQuote refuses four ids, and matches the quote against the cited segments in
    // citation order: {7, 6} fails where {6, 7} passes.
    const struct {
        const char* name;
        EvidenceSummary summary;
        std::string expected;
    } cases[] = {
        {"empty summary", {}, valid},
        {"precomposed quote, decomposed transcript", overviewOf(point({id(2)}, "Herr Kühn übernimmt")), valid},
        {"decomposed quote, precomposed transcript", overviewOf(point({id(1)}, "Das Budget fu\u0308r das dritte")), valid},
        {"other white space and case in the quote",
         overviewOf(point({id(1)}, "  das\tBUDGET\u00A0für\n das   dritte ")), valid},
        {"quote not in the cited text", overviewOf(point({id(1)}, "Das Budget wird gesenkt")), quoteMismatch},
        {"quote from a segment that is not cited", overviewOf(point({id(1)}, "Herr Kühn")), quoteMismatch},
        {"quote of only white space", overviewOf(point({id(1)}, " \n ")), quoteMismatch},
        {"empty quote", overviewOf(point({id(1)}, "")), unknownSources},
        {"owner and due date outside the 360-character quote",
         overviewOf(point({id(3)}, quoteOf({id(3)}), "LEA  schmidt", "30. juni")), valid},
        {"owner not in the cited text", overviewOf(point({id(1)}, "Das Budget", "Lea Schmidt")), ownerMissing},
        {"owner of only white space", overviewOf(point({id(1)}, "Das Budget", "  ")), ownerMissing},
        {"empty owner and due date are not looked at", overviewOf(point({id(1)}, "Das Budget", "", "")), valid},
        {"due date not in the cited text", overviewOf(point({id(2)}, "Herr Kühn", "Kühn", "Montag")), dueDateMissing},
        {"due date in other case and composition", overviewOf(point({id(2)}, "Herr Kühn", "KÜHN", "freitag")), valid},
        {"unknown source", overviewOf(point({id(1), id(89)}, "Das Budget")), unknownSources},
        {"repeated source", overviewOf(point({id(1), id(1)}, "Das Budget")), unknownSources},
        {"no source", overviewOf(point({}, "Das Budget")), unknownSources},
        {"blank text", overviewOf(point({id(1)}, "Das Budget", {}, {}, " \n\t")), unknownSources},
        {"text of 2000 characters", overviewOf(point({id(1)}, "Das Budget", {}, {}, text2000)), valid},
        {"text of 2001 characters ending in spaces", overviewOf(point({id(1)}, "Das Budget", {}, {}, text2001)),
         unknownSources},
        {"four known sources", overviewOf(point({id(1), id(2), id(4), id(6)}, "Was kostet die Lizenz? Das kläre")), valid},
        {"quote across two sources cited against transcript order",
         overviewOf(point({id(7), id(6)}, quoteOf({id(7), id(6)}))), quoteMismatch},
        {"quote across two sources cited in transcript order",
         overviewOf(point({id(6), id(7)}, quoteOf({id(6), id(7)}))), valid},
        {"100 points", wellFormedPoints(100), valid},
        {"101 points", wellFormedPoints(101), tooManyPoints},
        {"the first fault in list order: decisions before open questions",
         {{point({id(1)}, "Das Budget")},
          {point({id(2)}, "Herr Kühn", {}, "Montag")},
          {},
          {point({id(1)}, "Das Budget", "Lea Schmidt")}},
         dueDateMissing},
        {"the first fault in list order: tasks before open questions",
         {{}, {}, {point({id(1)}, "gesenkt")}, {point({id(89)}, "Das Budget")}},
         quoteMismatch},
    };
    for (const auto& c : cases) EXPECT_EQ(validation(c.summary), c.expected) << c.name;

    // Too many points fail before any point is looked at, even a broken first one.
    EvidenceSummary broken = wellFormedPoints(101);
    // Even a first point with an unknown source and an empty quote is not reported, because the
    // point count is checked first.
    broken.overview.front() = point({id(89)}, "");
    EXPECT_EQ(validation(broken), tooManyPoints);
}

// Keys are written in sorted order, and absent owner and dueDate keys are omitted, so the text
// must come back byte for byte.
TEST(EvidenceSummary, JsonFilesRoundTripByteForByte) {
    const std::string withOwner =
        R"({"dueDate":"bis Freitag","owner":"Herr Kühn","quote":"Herr Kühn übernimmt",)"
        R"("sourceSegmentIDs":["3F2504E0-4F89-41D3-9A0C-000000000012","3F2504E0-4F89-41D3-9A0C-000000000011"],)"
        R"("text":"Bericht"})";
    const std::string plain = R"({"quote":"Budget","sourceSegmentIDs":["3F2504E0-4F89-41D3-9A0C-000000000011"],"text":"Budget"})";
    const std::string summary = R"({"decisions":[)" + plain + R"(],"openQuestions":[],"overview":[)" + plain + "," +
                                withOwner + R"(],"tasks":[)" + withOwner + "]}";
    test::expectFileRoundTrip<EvidenceSummary>(summary);
    test::expectRequiredKeys<EvidenceBullet>(withOwner, {"owner", "dueDate"});
    test::expectRequiredKeys<EvidenceSummary>(summary);
    // A non-UUID string in sourceSegmentIDs makes the bullet unreadable.
    test::expectUnreadableWith<EvidenceBullet>(plain, "sourceSegmentIDs", Json::array({"segment-1"}));

    const auto read = fromJsonText<EvidenceSummary>(summary);
    // Source ids keep their stored order, id(2) before id(1), rather than being sorted.
    EXPECT_EQ(read.tasks.at(0).sourceSegmentIDs, (std::vector<Uuid>{id(2), id(1)}));
    EXPECT_FALSE(read.overview.at(0).owner.has_value());
}

}  // namespace varnelo
