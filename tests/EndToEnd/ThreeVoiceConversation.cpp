/*
 * Builds the same three-voice test meeting on every run. The fixed script is spoken once through
 * SpokenMeeting, and two tracks are then taken from that one result: the call's voices and the
 * microphone voice. Each track is written by writeRaw as 16 kHz mono s16le, then passed through
 * sox to become 48 kHz stereo raw. spoken_ must be built before either track because both take
 * their samples from it, which the member order in the header ensures. words() only flattens the
 * spoken words into their text.
 */
#include "ThreeVoiceConversation.hpp"

#include "support/ChildProcess.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace varnelo::test {
namespace {

// Each turn names the flite voice that speaks it; awb's turns go to the microphone track and the
// rms and slt turns to the meeting track.
const std::vector<SpokenMeeting::Turn> turns = {
    {"rms", "Good morning everyone. Let us start with the budget for the next quarter."},
    {"slt", "Thank you. The sales team needs more money for travel this year."},
    {"awb", "How much more do they need compared to last year?"},
    {"slt", "About twenty percent. Most of it goes to visiting customers in the south."},
    {"rms", "That sounds reasonable. Can we cut the cost of the new office instead?"},
    {"awb", "Yes, I think so. The office can wait until the summer."},
    {"rms", "Good. Please send me the numbers by Friday so I can check them."},
    {"slt", "I will do that. Should we also talk about hiring two new engineers?"},
    {"awb", "Not today. We will discuss hiring at the meeting next week."},
    {"slt", "Fine. Then I have nothing else for now."},
    {"rms", "Thank you all for coming. See you next week."},
};

constexpr double pauseSeconds = 0.8;

// 16 kHz mono float samples as raw s16le.
void writeRaw(const std::filesystem::path& file, const std::vector<float>& samples) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    for (const float sample : samples) {
        // Scales by 32767 and rounds, so 1.0 becomes 32767 and -0.5 becomes -16384 (lround of
        // -16383.5 rounds away from zero); a sample past full scale, such as 1.5 (49151), is
        // clamped to 32767 before the narrowing cast.
        const auto value = static_cast<std::int16_t>(std::clamp<long>(std::lround(sample * 32767.0f), -32768, 32767));
        // The bytes are split by hand, low byte first, so the file is little-endian whatever the
        // host's byte order; -2 (0xFFFE) is written as 0xFE then 0xFF.
        const char bytes[2] = {static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff)};
        stream.write(bytes, 2);
    }
}

// Converts with sox, its dither switched to a fixed seed (-R) so the bytes are the same on every run.
std::filesystem::path track(const std::filesystem::path& folder, const std::string& name, const std::vector<float>& samples) {
    const std::filesystem::path spoken = folder / (name + "-16k.raw");
    const std::filesystem::path played = folder / (name + ".raw");
    writeRaw(spoken, samples);
    // runProgram gets only PATH as its environment, so the caller's PATH is passed on, with a
    // fixed fallback when it is unset, so that sox can still be found.
    const char* path = std::getenv("PATH");
    runProgram({"sox", "-R", "-t", "raw", "-r", "16000", "-e", "signed-integer", "-b", "16", "-c", "1", spoken.string(),
                "-t", "raw", "-r", "48000", "-e", "signed-integer", "-b", "16", "-c", "2", played.string()},
               {{"PATH", path == nullptr ? "/usr/bin:/bin" : path}});
    return played;
}

}  // namespace

// The initialisers run in declaration order (spoken_ first), which is what lets the two track
// paths read spoken_ here.
ThreeVoiceConversation::ThreeVoiceConversation(const std::filesystem::path& folder)
    : spoken_(SpokenMeeting::speak(folder, turns, pauseSeconds, seconds)),
      meetingSound_(track(folder, "meeting", spoken_.samplesOf({"rms", "slt"}))),
      microphoneSound_(track(folder, "microphone", spoken_.samplesOf({microphoneVoice}))) {}

std::vector<std::string> ThreeVoiceConversation::words() const {
    std::vector<std::string> words;
    for (const SpokenMeeting::TimedWord& word : spoken_.words()) words.push_back(word.text);
    return words;
}

}  // namespace varnelo::test
