/*
 * Tests the worker's command-line lookup and the JSON status line it writes to its parent.
 * WorkerArguments looks a flag up among the words and returns the word after it; WorkerStatusLine
 * encodes version, state and an optional message as one line of JSON, cuts long messages and sends
 * the line with one write.
 */
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/UnicodeText.hpp"
#include "MeetingCore/WorkerArguments.hpp"
#include "MeetingCore/WorkerStatusLine.hpp"

#include "support/Failures.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <csignal>
#include <string>
#include <vector>

namespace varnelo {
namespace {

TEST(WorkerArgumentsTest, TakesTheWordAfterTheFirstOccurrenceOfAFlag) {
    struct Case {
        std::vector<std::string> words;
        std::string flag;
        std::string outcome;
    };
    // The first word is searched like the rest, the word after a flag is taken even if it looks
    // like a flag, matching is case-sensitive, and a flag with nothing after it counts as missing.
    const std::vector<Case> cases{
        {{"/bin/Brevalor", "--protocol", "1", "--root", "/data"}, "--root", "/data"},
        {{"/bin/Brevalor", "--root", "/a", "--root", "/b"}, "--root", "/a"},
        {{"/bin/Brevalor", "--root", "--models", "--models", "/m"}, "--root", "--models"},
        {{"/bin/Brevalor", "extra", "--models", "/m", "more"}, "--models", "/m"},
        {{"--root", "/from-program-path"}, "--root", "/from-program-path"},
        {{"/bin/Brevalor", "--protocol", "1"}, "--models", "Worker-Argument fehlt: --models"},
        {{"/bin/Brevalor", "--protocol", "1", "--root"}, "--root", "Worker-Argument fehlt: --root"},
        {{"/bin/Brevalor", "--ROOT", "/data"}, "--root", "Worker-Argument fehlt: --root"},
        {{}, "--root", "Worker-Argument fehlt: --root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag + " in " + std::to_string(c.words.size()) + " words");
        const WorkerArguments arguments(c.words);
        // Gives either the found word or the invalidData error's message.
        EXPECT_EQ(test::resultOrMeetingError(MeetingError::Kind::invalidData, [&] { return arguments.argument(c.flag); }),
                  c.outcome);
    }
    // The argc/argv form of the constructor, as main would call it.
    const std::array<const char*, 4> argv{"/bin/Brevalor", "--root", "/data", "--title-only"};
    const WorkerArguments fromMain(static_cast<int>(argv.size()), argv.data());
    EXPECT_TRUE(fromMain.contains("--title-only"));
    EXPECT_FALSE(fromMain.contains("--session"));
    EXPECT_EQ(fromMain.argument("--root"), "/data");
}

TEST(WorkerStatusLineTest, WritesOneCompactJsonLine) {
    using Form = WorkerStatusLine::VersionForm;
    struct Case {
        WorkerStatusLine line;
        Json expected;
    };
    // The version is the string "1" or the number 1 by form; a missing message leaves out the key,
    // an empty one keeps it, and each invalid UTF-8 sequence becomes U+FFFD.
    const std::vector<Case> cases{
        {{Form::text, "loadingSummary", std::nullopt}, {{"version", "1"}, {"state", "loadingSummary"}}},
        {{Form::number, "finished", std::nullopt}, {{"version", 1}, {"state", "finished"}}},
        {{Form::text, "failed", "Fehler:\n\"x\""}, {{"version", "1"}, {"state", "failed"}, {"message", "Fehler:\n\"x\""}}},
        {{Form::text, "failed", ""}, {{"version", "1"}, {"state", "failed"}, {"message", ""}}},
        {{Form::text, "failed", "kaputt: \xC3(\xFF"}, {{"version", "1"}, {"state", "failed"}, {"message", "kaputt: \uFFFD(\uFFFD"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.state);
        const std::string encoded = c.line.encoded();
        ASSERT_FALSE(encoded.empty());
        EXPECT_EQ(encoded.back(), '\n');
        // The only newline is the last byte, so a newline inside the message must come out
        // escaped.
        EXPECT_EQ(encoded.find('\n'), encoded.size() - 1);
        EXPECT_EQ(parseJson(encoded), c.expected);
    }
}

TEST(WorkerStatusLineTest, CutsTheMessageToItsFirstThousandCharacters) {
    std::string composed;
    // Every character here is two code points, a base with a combining mark or a pictograph with a
    // modifier, so cutting by bytes or code points would give another result than cutting by
    // characters.
    for (int character = 0; character < 1200; ++character) composed += character % 2 ? "e\u0301" : "\U0001F44D\U0001F3FD";
    const std::string exactly(1000, 'x');

    const auto messageOf = [](const std::string& message) {
        return parseJson(WorkerStatusLine{WorkerStatusLine::VersionForm::number, "jobFailed", message}.encoded())
            .at("message")
            .get<std::string>();
    };

    EXPECT_EQ(messageOf(composed), UnicodeText::firstCharacters(composed, 1000));
    EXPECT_EQ(UnicodeText::characterCount(messageOf(composed)), 1000U);
    EXPECT_EQ(messageOf(exactly), exactly);
    // 1001 ASCII characters lose the last one.
    EXPECT_EQ(messageOf(exactly + "y"), exactly);
}

TEST(WorkerStatusLineTest, SendsTheLineInOneWriteAndIgnoresAClosedReader) {
    std::array<int, 2> ends{};
    ASSERT_EQ(::pipe(ends.data()), 0);
    const WorkerStatusLine line{WorkerStatusLine::VersionForm::text, "titling", std::nullopt};
    line.send(ends[1]);
    std::string received(64, '\0');
    // One read of 64 bytes gets the whole line, since it is shorter than that and was sent in one
    // write.
    received.resize(static_cast<std::size_t>(::read(ends[0], received.data(), received.size())));
    EXPECT_EQ(received, line.encoded());

    ::close(ends[0]);
    // SIGPIPE is ignored so the write to the closed pipe fails with EPIPE instead of ending the
    // test process.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    line.send(ends[1]);  // EPIPE: dropped without a failure
    std::signal(SIGPIPE, previous);
    ::close(ends[1]);
}

}  // namespace
}  // namespace varnelo
