/*
 * Tests MeetingTitleArtifact, which pairs a transcript fingerprint with a proposed meeting title.
 * The constructor trims the title and refuses it with a single invalidData message when it breaks
 * a rule. Reading the same record from JSON checks nothing.
 */
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingTitleArtifact.hpp"

#include "support/Failures.hpp"
#include "support/JsonRecordChecks.hpp"

#include <gtest/gtest.h>

#include <string>

namespace varnelo {
namespace {

const std::string refused = "Das Modell hat keinen gültigen kurzen Meeting-Titel geliefert.";
// The fingerprint is taken as given; its content plays no part in the title checks.
const std::string fingerprint = "ff4854af67bf5076621d549d142ba7e2ff5f2a846e1c14b9a8332ff652e7a06e";

// Returns the accepted title, or the refusal message.
std::string created(std::string_view proposed) {
    return test::resultOrMeetingError(MeetingError::Kind::invalidData,
                                      [&] { return MeetingTitleArtifact(fingerprint, proposed).title(); });
}

}  // namespace

// Whitespace, including tabs and line breaks, is trimmed from both ends first. The title must then
// have 1 to 80 characters, where a letter with its combining mark counts once. It must not be
// exactly Neues Meeting; the lower-case form and a version with a number pass. It must hold no
// line break, tab, zero-width joiner or byte-order mark, and the byte-order mark is not trimmed
// because it is a format character.
TEST(MeetingTitleArtifact, CreationTrimsAndChecksTheProposedTitle) {
    const std::string eighty(80, 'T');
    const struct {
        const char* name;
        std::string proposed;
        std::string expected;
    } cases[] = {
        {"surrounding spaces and line breaks", " \n Budgetplanung Q3\t\r\n", "Budgetplanung Q3"},
        {"80 characters after trimming", "   " + eighty + "   ", eighty},
        {"80 characters, decomposed letters counted once", std::string(79, 'x') + "a\u0308", std::string(79, 'x') + "a\u0308"},
        {"81 characters", eighty + "T", refused},
        {"the placeholder title", "Neues Meeting", refused},
        {"the placeholder title with spaces around", "  Neues Meeting\n", refused},
        {"the placeholder in lower case", "neues meeting", "neues meeting"},
        {"the placeholder followed by a number", "Neues Meeting 2", "Neues Meeting 2"},
        {"a line break inside", "Budget\nplanung", refused},
        {"a tab inside", "Budget\tplanung", refused},
        {"a zero-width joiner inside", "Budget\u200Dplanung", refused},
        {"a byte-order mark at the end (a format character, not white space)", "Budgetplanung\uFEFF", refused},
        {"only spaces", "    ", refused},
        {"empty", "", refused},
    };
    for (const auto& c : cases) EXPECT_EQ(created(c.proposed), c.expected) << c.name;
    EXPECT_EQ(MeetingTitleArtifact("any text", "Kickoff").transcriptFingerprint(), "any text");
}

// A stored 81-character title loads as it is; only passing it back to the constructor refuses it.
TEST(MeetingTitleArtifact, ReadingChecksNothingButCreatingAgainDoes) {
    const std::string text = R"({"title":"Kickoff","transcriptFingerprint":")" + fingerprint + R"("})";
    test::expectFileRoundTrip<MeetingTitleArtifact>(text);
    test::expectRequiredKeys<MeetingTitleArtifact>(text);

    const auto stored = fromJsonText<MeetingTitleArtifact>(
        R"({"title":")" + std::string(81, 'T') + R"(","transcriptFingerprint":")" + fingerprint + R"("})");
    EXPECT_EQ(stored.title().size(), 81u);
    EXPECT_EQ(created(stored.title()), refused);
}

}  // namespace varnelo
