/*
 * Tests PCMChunkAccumulator, which gathers 16-bit samples from timestamped buffers into chunks of
 * a fixed number of seconds. It hands each chunk, with its AudioChunk record, to a commit
 * operation its owner supplies. In these tests 16000 samples make one second. A buffer that starts
 * within 50 ms of where the previous one ended continues the current chunk; a later one starts a
 * new chunk, and an earlier one is refused. flush and endSpan commit what is buffered. A chunk
 * whose commit fails stays pending and is retried before anything else.
 */
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/PCMChunkAccumulator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <set>
#include <stdexcept>

namespace varnelo {
namespace {

// Every committed chunk must carry this session id.
const Uuid sessionID = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

struct Committed {
    AudioChunk chunk;
    std::vector<std::int16_t> samples;
};

// The owner's commit operation: records every attempt, fails the next `failuresLeft` attempts.
struct CommitLog {
    std::vector<Committed> attempts;
    std::vector<Committed> stored;
    int failuresLeft = 0;

    // The callback captures this, so the log must outlive the accumulator; each test therefore
    // declares the log first. An attempt is recorded before the injected failure, so attempts
    // holds failed commits too, while stored holds only successful ones.
    PCMChunkAccumulator::Commit operation() {
        return [this](const AudioChunk& chunk, std::span<const std::int16_t> samples) {
            // The record's sample count must match the samples handed over.
            EXPECT_EQ(static_cast<std::size_t>(chunk.sampleCount), samples.size());
            attempts.push_back({chunk, {samples.begin(), samples.end()}});
            if (failuresLeft > 0) {
                --failuresLeft;
                throw MeetingError::storage("Audio konnte nicht gesichert werden.");
            }
            stored.push_back(attempts.back());
        };
    }

    // (start, sample count) of every stored chunk, in commit order.
    std::vector<std::pair<double, std::int64_t>> storedShape() const {
        std::vector<std::pair<double, std::int64_t>> shape;
        for (const Committed& item : stored) shape.emplace_back(item.chunk.startSeconds, item.chunk.sampleCount);
        return shape;
    }
};

// Distinct, recognisable samples: value i of a stream is (first + i) wrapped into 16 bits.
std::vector<std::int16_t> stream(std::size_t count, int first = 0) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t index = 0; index < count; ++index) {
        // The remainder keeps values in 0..32767, so the cast cannot overflow; values repeat only
        // every 32768 samples.
        samples[index] = static_cast<std::int16_t>((first + static_cast<int>(index)) % 32768);
    }
    return samples;
}

// Only MeetingError is caught; any other exception escapes and fails the test.
std::string failureOf(const std::function<void()>& action) {
    try {
        action();
        return "no failure";
    } catch (const MeetingError& error) {
        return error.message();
    }
}

}  // namespace

// There are 350 buffers of 1600 samples (0.1 s each). The jitter stays within ±0.04 s, inside the
// 50 ms tolerance, so it never cuts a chunk; buffer 230 comes 2 s late and does cut. Worked:
// buffers 0–99 and 100–199 fill two chunks of 160000 samples, and 200–229 leave 30 × 1600 = 48000
// that the gap cuts off. Buffers 230–329 fill another 160000, and 330–349 leave 32000 for endSpan.
TEST(PCMChunkAccumulator, CutsAJitteryStreamWithAGapIntoTenSecondChunks) {
    CommitLog log;
    PCMChunkAccumulator accumulator(sessionID, AudioSource::meeting, 10, log.operation());

    // 0.1 s buffers whose stamps wander up to ±0.04 s around the end of the previous buffer:
    // 23 s, then a 2 s gap, then 12 s more (35 s of audio).
    const std::vector<double> jitter = {0.04, -0.04, 0.013, -0.027, 0.0, 0.039, -0.031};
    constexpr std::size_t bufferSamples = 1600;
    std::vector<double> stamps;
    std::vector<std::int16_t> everything;
    double expectedNext = 0;
    for (std::size_t index = 0; index < 350; ++index) {
        // expectedNext follows the stamp actually given, so the jitter does not build up.
        double stamp = index == 0 ? 0.0 : expectedNext + jitter[index % jitter.size()];
        if (index == 230) stamp = expectedNext + 2.0;
        const auto samples = stream(bufferSamples, static_cast<int>(index * bufferSamples));
        accumulator.append(samples, stamp);
        stamps.push_back(stamp);
        everything.insert(everything.end(), samples.begin(), samples.end());
        expectedNext = stamp + 0.1;
    }
    accumulator.endSpan();

    // Chunk boundaries fall on buffer boundaries (100 buffers per 10 s), so each chunk starts at
    // the stamp of the buffer holding its first sample.
    const std::vector<std::pair<double, std::int64_t>> expected = {
        {stamps[0], 160000}, {stamps[100], 160000}, {stamps[200], 48000}, {stamps[230], 160000}, {stamps[330], 32000}};
    EXPECT_EQ(log.storedShape(), expected);
    EXPECT_EQ(log.attempts.size(), log.stored.size());

    std::vector<std::int16_t> joined;
    std::set<Uuid> ids;
    for (std::size_t index = 0; index < log.stored.size(); ++index) {
        const AudioChunk& chunk = log.stored[index].chunk;
        EXPECT_EQ(chunk.sequence, static_cast<std::int64_t>(index));
        EXPECT_EQ(chunk.sessionID, sessionID);
        EXPECT_EQ(chunk.source, AudioSource::meeting);
        EXPECT_NO_THROW(chunk.validate());
        ids.insert(chunk.id);
        joined.insert(joined.end(), log.stored[index].samples.begin(), log.stored[index].samples.end());
    }
    EXPECT_EQ(ids.size(), log.stored.size());
    EXPECT_EQ(joined, everything) << "every sample arrives once, in order";
    EXPECT_FALSE(accumulator.bufferedStartSeconds().has_value());
}

// Of 170000 samples at 0.0, the first 160000 form a chunk at once. The remaining 10000 start a
// chunk at 0.0 + 160000 / 16000 = 10.0, a start derived from the sample count rather than a buffer
// stamp.
TEST(PCMChunkAccumulator, OneLongBufferFillsAChunkAndKeepsTheRest) {
    CommitLog log;
    PCMChunkAccumulator accumulator(sessionID, AudioSource::microphone, 10, log.operation());
    accumulator.append(stream(170000), 0.0);  // 10.625 s
    EXPECT_EQ(log.storedShape(), (std::vector<std::pair<double, std::int64_t>>{{0.0, 160000}}));
    EXPECT_EQ(accumulator.bufferedStartSeconds(), 10.0);

    // The next buffer was expected at 10.625: 10.67 still continues the chunk.
    accumulator.append(stream(16, 170000), 10.67);
    // flush commits the partial chunk: 10000 + 16 = 10016 samples starting at 10.0.
    accumulator.flush();
    EXPECT_EQ(log.storedShape(), (std::vector<std::pair<double, std::int64_t>>{{0.0, 160000}, {10.0, 10016}}));
    EXPECT_EQ(log.stored[1].samples, stream(10016, 160000));
}

// Worked: 1.04 and 0.96 lie within 0.05 of 1.0 and extend the chunk to 16000 + 160 = 16160
// samples. 1.06 and 5.0 come later and start a new chunk at their own stamp. 0.94 and 0.0 come too
// early, so the buffer is refused and endSpan commits only the first second.
TEST(PCMChunkAccumulator, BuffersWithin50MillisecondsContinueOthersCutOrFail) {
    // After one second of audio at 0.0 the next buffer is expected at 1.0.
    struct Case {
        double start;
        std::string failure;
        std::vector<std::pair<double, std::int64_t>> chunks;
    };
    const std::vector<Case> cases = {
        {1.04, "no failure", {{0.0, 16160}}},
        {0.96, "no failure", {{0.0, 16160}}},
        {1.06, "no failure", {{0.0, 16000}, {1.06, 160}}},
        {5.0, "no failure", {{0.0, 16000}, {5.0, 160}}},
        {0.94, "Audiobuffer überlappen oder kommen in falscher Reihenfolge.", {{0.0, 16000}}},
        {0.0, "Audiobuffer überlappen oder kommen in falscher Reihenfolge.", {{0.0, 16000}}},
    };
    for (const Case& item : cases) {
        CommitLog log;
        PCMChunkAccumulator accumulator(sessionID, AudioSource::meeting, 10, log.operation());
        accumulator.append(stream(16000), 0.0);
        EXPECT_EQ(failureOf([&] { accumulator.append(stream(160), item.start); }), item.failure) << item.start;
        accumulator.endSpan();
        EXPECT_EQ(log.storedShape(), item.chunks) << item.start;
    }
}

TEST(PCMChunkAccumulator, AfterASpanEndsAnyStartIsAccepted) {
    CommitLog log;
    PCMChunkAccumulator accumulator(sessionID, AudioSource::meeting, 10, log.operation());
    accumulator.append(stream(16000), 5.0);
    accumulator.endSpan();
    accumulator.append(stream(800), 1.0);
    accumulator.append(stream(800), 1.05);
    accumulator.endSpan();
    EXPECT_EQ(log.storedShape(), (std::vector<std::pair<double, std::int64_t>>{{5.0, 16000}, {1.0, 1600}}));
    EXPECT_EQ(log.stored[1].chunk.sequence, 1);
}

TEST(PCMChunkAccumulator, RefusesBadTimestampsAndIgnoresEmptyBuffers) {
    CommitLog log;
    PCMChunkAccumulator accumulator(sessionID, AudioSource::meeting, 10, log.operation());
    // NaN, infinity and negative stamps are refused even for an empty buffer, so the stamp is
    // checked before the buffer is found empty.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -0.001}) {
        EXPECT_EQ(failureOf([&] { accumulator.append({}, bad); }), "Ungültiger Audiotimestamp.");
        EXPECT_EQ(failureOf([&] { accumulator.append(stream(10), bad); }), "Ungültiger Audiotimestamp.");
    }
    // -0.0 is not below zero, so it is accepted, and it compares equal to 0.0.
    accumulator.append(stream(10), -0.0);
    EXPECT_EQ(accumulator.bufferedStartSeconds(), 0.0);

    // A pending chunk is not retried by an empty buffer.
    log.failuresLeft = 1;
    EXPECT_THROW(accumulator.flush(), MeetingError);
    // The empty buffer is ignored entirely, so it does not retry the failed commit either.
    accumulator.append({}, 3.0);
    EXPECT_EQ(log.attempts.size(), 1u);

    // The first flush retries and stores the pending chunk; the second finds nothing left.
    accumulator.flush();
    accumulator.flush();
    EXPECT_EQ(log.attempts.size(), 2u) << "a second flush has nothing to commit";
    EXPECT_EQ(log.stored.size(), 1u);
}

TEST(PCMChunkAccumulator, RetriesAFailedCommitWithTheSameChunkBeforeAnythingElse) {
    CommitLog log;
    PCMChunkAccumulator accumulator(sessionID, AudioSource::microphone, 10, log.operation());
    accumulator.append(stream(8000), 0.0);
    // flush and endSpan each make one failed attempt, which leaves the 8000-sample chunk pending
    // with its start at 0.0.
    log.failuresLeft = 2;
    EXPECT_THROW(accumulator.flush(), MeetingError);
    EXPECT_THROW(accumulator.endSpan(), MeetingError);
    EXPECT_EQ(accumulator.bufferedStartSeconds(), 0.0);

    // The next buffer first commits the pending chunk, then starts the following one.
    accumulator.append(stream(1600, 8000), 0.5);
    accumulator.endSpan();

    // The four attempts are two failures, the retry that stores sequence 0, and endSpan storing
    // sequence 1. The 0.5 s buffer does not join the pending chunk, even though 0.5 = 8000 / 16000
    // is exactly where that chunk ends.
    ASSERT_EQ(log.attempts.size(), 4u);
    for (std::size_t retry : {1u, 2u}) {
        EXPECT_EQ(log.attempts[retry].chunk, log.attempts[0].chunk) << "same id, sequence, start and count";
        EXPECT_EQ(log.attempts[retry].samples, log.attempts[0].samples);
    }
    EXPECT_EQ(log.storedShape(), (std::vector<std::pair<double, std::int64_t>>{{0.0, 8000}, {0.5, 1600}}));
    EXPECT_EQ(log.stored[0].chunk.sequence, 0);
    EXPECT_EQ(log.stored[1].chunk.sequence, 1);
    EXPECT_NE(log.stored[1].chunk.id, log.stored[0].chunk.id);
}

TEST(PCMChunkAccumulator, SamplesLostToAFailedCommitLeaveAGapNotAFakeContinuation) {
    CommitLog log;
    // One-second chunks hold 16000 samples, so with 8000 already buffered, the next 16000-sample
    // buffer has 8000 more than fit.
    PCMChunkAccumulator accumulator(sessionID, AudioSource::microphone, 1, log.operation());
    accumulator.append(stream(8000), 0.0);
    log.failuresLeft = 1;
    // Fills the chunk half-way through this buffer; the commit fails and the rest is dropped.
    EXPECT_THROW(accumulator.append(stream(16000, 8000), 0.5), MeetingError);
    EXPECT_EQ(log.attempts.back().chunk.sampleCount, 16000);

    // The next buffer arrives where the stream really goes on (1.5 s): the pending chunk is
    // committed first, and since the dropped second never reached a chunk this one starts anew.
    accumulator.append(stream(1600, 24000), 1.5);
    accumulator.endSpan();
    // The pending chunk keeps its first id and its 16000 samples; samples 16000 to 23999 of the
    // stream appear in no chunk.
    EXPECT_EQ(log.storedShape(), (std::vector<std::pair<double, std::int64_t>>{{0.0, 16000}, {1.5, 1600}}));
    EXPECT_EQ(log.stored[0].chunk.id, log.attempts[0].chunk.id);
    EXPECT_EQ(log.stored[0].samples, stream(16000));
}

// 60 s is 960000 samples, so one extra sample spills into a second chunk at 60.0. Lengths of 0, 61
// and −10 seconds are refused at construction with std::invalid_argument.
TEST(PCMChunkAccumulator, ChunkLengthIsBetweenOneAndSixtySeconds) {
    CommitLog log;
    PCMChunkAccumulator longest(sessionID, AudioSource::meeting, 60, log.operation());
    longest.append(stream(960001), 0.0);
    longest.flush();
    EXPECT_EQ(log.storedShape(), (std::vector<std::pair<double, std::int64_t>>{{0.0, 960000}, {60.0, 1}}));
    for (int seconds : {0, 61, -10}) {
        EXPECT_THROW(PCMChunkAccumulator(sessionID, AudioSource::meeting, seconds, log.operation()), std::invalid_argument);
    }
}

}  // namespace varnelo
