/*
 * Tests the two layers that turn worker output into status lines: StatusLineBuffer cuts incoming
 * bytes into lines under a byte limit, and WorkerStatusReader::parse turns one line into a Line of
 * state and optional message. WorkerStatusReader::read combines the two on a file descriptor until
 * end of file and calls its handler once per accepted line. The table cases fix the accepted
 * protocol: a JSON object whose version is the number 1 or the exact string "1", with a string
 * state; anything else gives nullopt.
 */
#include "VarneloApp/processing/StatusLineBuffer.hpp"
#include "VarneloApp/processing/WorkerStatusReader.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace varnelo {
namespace {

using Line = WorkerStatusReader::Line;

TEST(WorkerStatusReaderTest, AcceptsBothVersionFormsAndSkipsEverythingElse) {
    struct Case {
        std::string line;
        std::optional<Line> expected;
    };
    // The state keeps its case as sent; a message that is null or not a string becomes nullopt
    // without rejecting the line; whitespace between tokens is allowed but not inside the version
    // string; arrays, bare strings and unterminated objects are rejected.
    const std::vector<Case> cases{
        {R"({"version":1,"state":"saved"})", Line{"saved", std::nullopt}},
        {R"({"state":"titleFinished","version":"1"})", Line{"titleFinished", std::nullopt}},
        {R"( { "version" : 1 , "state" : "failed" , "message" : "Kaputt." } )", Line{"failed", "Kaputt."}},
        {R"({"version":1,"state":"jobFailed","message":null})", Line{"jobFailed", std::nullopt}},
        {R"({"version":1,"state":"failed","message":42})", Line{"failed", std::nullopt}},
        {R"({"version":1,"state":"Saved"})", Line{"Saved", std::nullopt}},
        {R"({"version":2,"state":"saved"})", std::nullopt},
        {R"({"version":"2","state":"saved"})", std::nullopt},
        {R"({"version":true,"state":"saved"})", std::nullopt},
        {R"({"version":" 1","state":"saved"})", std::nullopt},
        {R"({"state":"saved"})", std::nullopt},
        {R"({"version":1,"state":7})", std::nullopt},
        {R"({"version":1})", std::nullopt},
        {R"([{"version":1,"state":"saved"}])", std::nullopt},
        {R"({"version":1,"state":"saved")", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\"saved\"", std::nullopt},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.line);
        EXPECT_EQ(WorkerStatusReader::parse(item.line), item.expected);
    }
}

TEST(WorkerStatusReaderTest, TakesALineOfTheLimitAndSkipsALongerOne) {
    const std::string prefix = R"({"version":1,"state":"failed","message":")";
    // lineOf(n) gives a line of exactly n bytes: the prefix, then n minus the prefix length minus
    // 2 x's, then the closing quote and brace.
    const auto lineOf = [&](std::size_t bytes) { return prefix + std::string(bytes - prefix.size() - 2, 'x') + "\"}"; };
    ASSERT_EQ(lineOf(StatusLineBuffer::maximumLineBytes).size(), StatusLineBuffer::maximumLineBytes);
    // The limit is inclusive: a line of exactly maximumLineBytes parses, one byte more does not.
    EXPECT_TRUE(WorkerStatusReader::parse(lineOf(StatusLineBuffer::maximumLineBytes)).has_value());
    EXPECT_FALSE(WorkerStatusReader::parse(lineOf(StatusLineBuffer::maximumLineBytes + 1)).has_value());
}

// Feeds all pieces to the same buffer in order and collects every line handed over, so anything a
// previous call left in the buffer shows in a later call.
std::vector<std::string> appended(StatusLineBuffer& buffer, const std::vector<std::string>& pieces) {
    std::vector<std::string> lines;
    for (const std::string& piece : pieces) {
        buffer.append(piece, [&](std::string_view line) { lines.emplace_back(line); });
    }
    return lines;
}

TEST(StatusLineBufferTest, HandsOverLinesInOrderWhateverPiecesTheyArriveIn) {
    StatusLineBuffer buffer;
    EXPECT_EQ(appended(buffer, {"eins\nzwei\n"}), (std::vector<std::string>{"eins", "zwei"}));
    // No line feed yet, so "drei" stays in the buffer.
    EXPECT_EQ(appended(buffer, {"dr", "ei"}), std::vector<std::string>{});
    // Two line feeds in a row hand over an empty line; "fü" waits for the rest of its line.
    EXPECT_EQ(appended(buffer, {"\nvier\n\nfü"}), (std::vector<std::string>{"drei", "vier", ""}));
    // The bytes of "fünf" split across two pieces join into one line.
    EXPECT_EQ(appended(buffer, {"nf\n"}), std::vector<std::string>{"fünf"});
}

TEST(StatusLineBufferTest, DropsOverlongLinesAndRestsButKeepsReadingAfterThem) {
    const std::string tooLong(9000, 'a');
    StatusLineBuffer buffer;
    EXPECT_EQ(appended(buffer, {tooLong + "\nnach\n"}), std::vector<std::string>{"nach"});
    // 9000 bytes without a line feed are thrown away at once; what follows starts afresh.
    EXPECT_EQ(appended(buffer, {tooLong, "danach\n"}), std::vector<std::string>{"danach"});
    // A long line that arrives in small pieces is dropped as well.
    std::vector<std::string> pieces(10, std::string(900, 'b'));
    pieces.emplace_back("\nende\n");
    const std::vector<std::string> lines = appended(buffer, pieces);
    // The buffer throws away what it holds once that passes the limit, so the b's arriving after
    // the drop come out as a shorter first line; the test only bounds its size.
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines.back(), "ende");
    EXPECT_LT(lines.front().size(), StatusLineBuffer::maximumLineBytes);
}

TEST(WorkerStatusReaderTest, ReadsAPipeToItsEndAndDropsAnUnterminatedRest) {
    std::array<int, 2> ends{};
    // O_CLOEXEC keeps both pipe ends from leaking into any process started meanwhile.
    ASSERT_EQ(::pipe2(ends.data(), O_CLOEXEC), 0);
    std::vector<Line> received;
    // The read end is wrapped in a FileDescriptor and moved into the thread, so read owns it until
    // it returns.
    std::thread reader([&, output = FileDescriptor(ends[0], "output")]() mutable {
        WorkerStatusReader([&](Line line) { received.push_back(std::move(line)); }).read(std::move(output));
    });
    // The 9000-byte line is skipped, the string version "1" is accepted, and the last line has no
    // line feed, so it is dropped at end of file.
    const std::string written = std::string(R"({"version":1,"state":"loading"})") + "\n" + std::string(9000, 'x') +
                                "\n" + R"({"version":"1","state":"failed","message":"Modell fehlt."})" + "\n" +
                                R"({"version":1,"state":"finished"})";
    ASSERT_EQ(::write(ends[1], written.data(), written.size()), static_cast<ssize_t>(written.size()));
    ::close(ends[1]);
    // Closing the write end first gives the reader end of file; without it read would not return
    // and join would hang.
    reader.join();
    EXPECT_EQ(received, (std::vector<Line>{{"loading", std::nullopt}, {"failed", "Modell fehlt."}}));
}

}  // namespace
}  // namespace varnelo
