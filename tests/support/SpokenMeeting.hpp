#pragma once

#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace varnelo::test {

// A meeting spoken by flite voices at test time: 16 kHz mono float samples with a faint
// noise floor, and for every word and turn the time at which it was spoken, taken from
// flite's own phone timings. flite is deterministic, so the audio is the same on every run.
class SpokenMeeting {
public:
    struct Turn {
        std::string voice;  // a flite voice: "rms", "slt", "awb", "kal16"
        std::string text;   // plain words and sentence punctuation
    };
    struct TimedWord {
        std::string text;  // lower case, without punctuation
        double startSeconds = 0;
        double endSeconds = 0;
    };
    struct TimedTurn {
        std::string voice;
        double startSeconds = 0;  // the first word's start
        double endSeconds = 0;    // the last word's end
    };

    // Speaks the turns one after the other with `pauseSeconds` between their speech and pads
    // the end with noise up to `totalSeconds`. `folder` takes the intermediate wave files.
    static SpokenMeeting speak(const std::filesystem::path& folder, std::span<const Turn> turns, double pauseSeconds,
                               double totalSeconds);

    // A meeting of about a minute: rms and slt talk about a budget in eleven turns.
    static SpokenMeeting budgetMeeting(const std::filesystem::path& folder);

    const std::vector<float>& samples() const { return samples_; }
    const std::vector<TimedWord>& words() const { return words_; }
    const std::vector<TimedTurn>& turns() const { return turns_; }
    // The same time line with only the turns of `voices` (the others silent), with the same
    // noise floor: one track of a meeting whose speakers sit at different inputs.
    std::vector<float> samplesOf(const std::set<std::string>& voices) const;

    // Lower case words without punctuation, as a recognizer writes them.
    static std::vector<std::string> normalizedWords(const std::string& text);

private:
    struct PlacedAudio {
        std::string voice;
        std::size_t offset = 0;
        std::vector<float> samples;
    };

    std::vector<PlacedAudio> placed_;
    std::vector<float> samples_;
    std::vector<TimedWord> words_;
    std::vector<TimedTurn> turns_;
};

}  // namespace varnelo::test
