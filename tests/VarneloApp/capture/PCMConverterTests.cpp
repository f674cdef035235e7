/*
 * Tests the converter that turns float capture buffers of any sample rate and channel count into
 * 16 kHz mono 16-bit samples. A span opens with its first buffer, which fixes the format. It ends
 * with drain(), which releases the samples held back for resampling. convertSpan feeds one signal
 * in pieces and then drains, so each test sees a whole span. The tests cover tone level and
 * purity, channel averaging, independence from piece size, rounding and clipping, format changes
 * and the invalid-data failures.
 */
#include "VarneloApp/capture/PCMConverter.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "support/Tone.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace varnelo {
namespace {

using test::sineFrames;
using test::toneAmplitude;

CaptureBuffer buffer(AudioFormat format, std::vector<float> samples) {
    return CaptureBuffer{format, std::move(samples), 0};
}

// Feeds the frames in pieces of `piece` frames, then drains: one whole span.
std::vector<std::int16_t> convertSpan(PCMConverter& converter, AudioFormat format, const std::vector<float>& samples,
                                      std::size_t piece) {
    std::vector<std::int16_t> output;
    // piece counts frames, so the sample step multiplies by the channel count: 480 stereo frames
    // are 960 samples. The min below cuts the last piece short.
    const std::size_t step = piece * format.channels;
    for (std::size_t offset = 0; offset < samples.size(); offset += step) {
        const auto end = samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples.size(), offset + step));
        const auto converted = converter.convert(buffer(format, {samples.begin() + static_cast<std::ptrdiff_t>(offset), end}));
        output.insert(output.end(), converted.begin(), converted.end());
    }
    const auto tail = converter.drain();
    output.insert(output.end(), tail.begin(), tail.end());
    return output;
}

// Every converter failure is invalid data with a German message.
std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const MeetingError& error) {
        EXPECT_EQ(error.kind(), MeetingError::Kind::invalidData);
        return error.message();
    }
    // This text is returned when nothing throws, so the caller's comparison fails and shows it.
    return "<no failure>";
}

TEST(PCMConverter, ConvertsEveryInputShapeToSixteenKilohertzMonoKeepingTheTone) {
    struct Case {
        AudioFormat format;
        std::size_t piece;
    };
    const Case cases[] = {
        {{48000, 2}, 480},  {{44100, 2}, 441}, {{48000, 1}, 1024},
        {{16000, 1}, 160},  {{96000, 6}, 960}, {{22050, 2}, 4410},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format.sampleRate << " Hz, " << c.format.channels << " channels");
        PCMConverter converter;
        // Every channel gets the same sign, so averaging keeps the tone at its full level.
        const std::vector<float> signs(c.format.channels, 1.0f);
        const auto input = sineFrames(c.format.sampleRate, 1000, 0.5, c.format.sampleRate, signs);
        const auto output = convertSpan(converter, c.format, input, c.piece);

        // One second in, one second out: the drain releases exactly what was held back.
        EXPECT_NEAR(static_cast<double>(output.size()), 16000, 1);
        // Skips the first and last 1000 output samples, 62.5 ms each, so the resampler's edges
        // stay out of the level checks.
        const std::span<const std::int16_t> steady(output.data() + 1000, 14000);
        EXPECT_NEAR(toneAmplitude(steady, 1000, 16000), 0.5, 0.01);
        // 3000 Hz is the tone's third harmonic; finding almost none of it shows that the
        // conversion adds little distortion.
        EXPECT_LT(toneAmplitude(steady, 3000, 16000), 0.001);
        // Draining ended the span, so no input format is held any more.
        EXPECT_FALSE(converter.inputFormat());
    }
}

TEST(PCMConverter, AveragesTheChannelsBeforeResampling) {
    // Left and right in opposite phase cancel out; a converter that keeps one channel does not.
    PCMConverter converter;
    const auto input = sineFrames(48000, 440, 0.8, 48000, {1.0f, -1.0f});
    const auto output = convertSpan(converter, {48000, 2}, input, 480);
    EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](std::int16_t s) { return std::abs(s) <= 1; }));

    // A tone on the left channel only arrives at half its level.
    PCMConverter leftOnly;
    const auto left = sineFrames(48000, 440, 0.8, 48000, {1.0f, 0.0f});
    const auto mixed = convertSpan(leftOnly, {48000, 2}, left, 480);
    // Averaging 0.8 on the left with 0 on the right gives 0.4.
    EXPECT_NEAR(toneAmplitude(std::span(mixed).subspan(1000, 14000), 440, 16000), 0.4, 0.01);
}

TEST(PCMConverter, SplittingTheInputIntoBuffersChangesNoSample) {
    const auto input = sineFrames(44100, 1234.5, 0.7, 44100 * 2, {1.0f, 0.25f});
    PCMConverter whole;
    PCMConverter pieces;
    PCMConverter odd;
    // Passing the whole input as one piece gives the reference output.
    const auto expected = convertSpan(whole, {44100, 2}, input, input.size());
    const auto fromPieces = convertSpan(pieces, {44100, 2}, input, 441);
    // 37 frames do not divide 88200, so the last piece is short and piece edges fall at arbitrary
    // points.
    const auto fromOddPieces = convertSpan(odd, {44100, 2}, input, 37);
    ASSERT_EQ(fromPieces.size(), expected.size());
    ASSERT_EQ(fromOddPieces.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_LE(std::abs(fromPieces[i] - expected[i]), 1) << "sample " << i;
        ASSERT_LE(std::abs(fromOddPieces[i] - expected[i]), 1) << "sample " << i;
    }
}

TEST(PCMConverter, RoundsWithoutDitherAndClipsInsteadOfWrappingAround) {
    PCMConverter converter;
    const std::vector<float> silence(48000 * 2, 0.0f);
    // The drain at the end of this span lets the same converter take a 16 kHz mono span next.
    const auto quiet = convertSpan(converter, {48000, 2}, silence, 480);
    EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](std::int16_t s) { return s == 0; }))
        << "silence must stay exact zeros: no dither";

    // Half a second far above full scale, then far below.
    std::vector<float> loud(8000, 3.0f);
    loud.resize(16000, -3.0f);
    // Indexes 1000 to 7000 and 9000 to 15000 keep clear of the jump at 8000 and of both edges.
    const auto clipped = convertSpan(converter, {16000, 1}, loud, 1000);
    ASSERT_EQ(clipped.size(), 16000u);
    EXPECT_TRUE(std::all_of(clipped.begin() + 1000, clipped.begin() + 7000, [](std::int16_t s) { return s == 32767; }));
    EXPECT_TRUE(std::all_of(clipped.begin() + 9000, clipped.begin() + 15000, [](std::int16_t s) { return s == -32768; }));

    const auto half = convertSpan(converter, {16000, 1}, std::vector<float>(16000, 0.25f), 1000);
    // A quarter of full scale is 8192, or 8191.75 if full scale is taken as 32767; both fall
    // within one step.
    EXPECT_NEAR(half[8000], 8192, 1);
}

TEST(PCMConverter, SpanFixesItsFormatUntilItIsDrained) {
    PCMConverter converter;
    const auto stereo = sineFrames(48000, 500, 0.5, 4800, {1.0f, 1.0f});
    converter.convert(buffer({48000, 2}, stereo));
    const auto other = sineFrames(44100, 500, 0.5, 4410, {1.0f, 1.0f});

    const std::string changed = "Audioformat hat gewechselt. Aufnahme stoppen und mit dem neuen Gerät neu starten.";
    // A new sample rate here and a new channel count on the next line are both refused while the
    // span is open. Neither failed call changes the held format.
    EXPECT_EQ(failureOf([&] { converter.convert(buffer({44100, 2}, other)); }), changed);
    EXPECT_EQ(failureOf([&] { converter.convert(buffer({48000, 1}, stereo)); }), changed);
    EXPECT_EQ(converter.inputFormat(), (AudioFormat{48000, 2}));
    // The same format in a new value is the same format.
    EXPECT_NO_THROW(converter.convert(buffer(AudioFormat{48000, 2}, stereo)));

    converter.drain();
    EXPECT_FALSE(converter.inputFormat());
    // After the drain, a buffer of another format opens a new span and yields samples at once.
    EXPECT_FALSE(converter.convert(buffer({44100, 2}, other)).empty());
    EXPECT_EQ(converter.inputFormat(), (AudioFormat{44100, 2}));
}

TEST(PCMConverter, EmptyBuffersAndDrainsOutsideASpanAreHarmless) {
    PCMConverter converter;
    EXPECT_TRUE(converter.drain().empty());
    // An empty buffer yields no samples but still fixes the format.
    EXPECT_TRUE(converter.convert(buffer({48000, 2}, {})).empty());
    EXPECT_EQ(converter.inputFormat(), (AudioFormat{48000, 2})) << "an empty buffer still opens the span";
    converter.convert(buffer({48000, 2}, sineFrames(48000, 500, 0.5, 480, {1.0f, 1.0f})));
    // An empty buffer does not end the input: the held-back tail stays for the drain.
    converter.convert(buffer({48000, 2}, {}));
    EXPECT_FALSE(converter.drain().empty());
    // The first drain released the held-back tail and ended the span, so a second drain has
    // nothing left.
    EXPECT_TRUE(converter.drain().empty());
}

TEST(PCMConverter, UnusableBuffersFailWithTheirMessage) {
    struct Case {
        AudioFormat format;
        std::vector<float> samples;
        std::string message;
    };
    // A rate or a channel count of zero counts as a missing format; three samples do not divide
    // into whole stereo frames.
    const Case cases[] = {
        {{0, 2}, {0.1f, 0.1f}, "Audioformat fehlt."},
        {{48000, 0}, {}, "Audioformat fehlt."},
        {{48000, 2}, {0.1f, 0.1f, 0.1f}, "Audiobuffer konnte nicht gelesen werden."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        PCMConverter converter;
        // Each case uses a fresh converter, so no earlier span has fixed the format.
        EXPECT_EQ(failureOf([&] { converter.convert(buffer(c.format, c.samples)); }), c.message);
    }
}

}  // namespace
}  // namespace varnelo
