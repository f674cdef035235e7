/*
 * Makes a meeting of several speakers with the flite synthesizer. Each turn is spoken into its own
 * WAV file, and flite's printed phone end times give each word's start and end on one shared
 * timeline. A separate flite run per voice, with a comma after every word, tells how many phones
 * belong to each word. Turns follow each other with a fixed pause, the mixed samples are padded to
 * the requested length, and fixed low noise is added. samplesOf rebuilds a track of only chosen
 * voices from the stored placed turns.
 */
#include "support/SpokenMeeting.hpp"

#include "support/ChildProcess.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

namespace varnelo::test {

namespace {

// Converts seconds into sample offsets; the wave's samples are copied at those offsets as they
// are, without resampling.
constexpr double sampleRate = 16000.0;
// About -70 dB: a quiet room, so that silence between turns is not digital silence.
constexpr float noiseAmplitude = 0.0005f;

// flite needs nothing from the environment but the search path.
std::string flite(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"flite"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Only PATH is passed, with /usr/bin:/bin when it is unset.
    const char* path = std::getenv("PATH");
    return runProgram(command, {{"PATH", path == nullptr ? "/usr/bin:/bin" : path}});
}

struct Phone {
    std::string name;
    double endSeconds = 0;
};

// Walks the RIFF chunks from byte 12, past the RIFF header and form type, skipping each chunk and
// its pad byte when the length is odd. The first "data" chunk is read as 16-bit samples scaled
// into [-1, 1). The sample count is cut to the bytes actually present. A file with no data chunk
// throws.
std::vector<float> readWave(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::size_t position = 12;
    while (position + 8 <= bytes.size()) {
        std::uint32_t length = 0;
        std::memcpy(&length, bytes.data() + position + 4, 4);
        if (bytes.compare(position, 4, "data") == 0) {
            // A data length of 32000 with every byte present gives 16000 samples.
            const std::size_t count = std::min<std::size_t>(length, bytes.size() - position - 8) / 2;
            std::vector<float> samples(count);
            for (std::size_t index = 0; index < count; ++index) {
                std::int16_t value = 0;
                std::memcpy(&value, bytes.data() + position + 8 + index * 2, 2);
                samples[index] = static_cast<float>(value) / 32768.0f;
            }
            return samples;
        }
        position += 8 + length + (length & 1U);
    }
    throw std::runtime_error("no audio in " + path.string());
}

// "pau:0.174 g:0.273 ..." as printed by flite -psdur.
std::vector<Phone> timedPhones(const std::string& printed) {
    std::vector<Phone> phones;
    std::istringstream stream(printed);
    std::string item;
    while (stream >> item) {
        const std::size_t colon = item.find(':');
        // Each token is name:end, with the end in seconds from the start of the wave.
        phones.push_back({item.substr(0, colon), std::stod(item.substr(colon + 1))});
    }
    return phones;
}

// How many phones each word has: spoken with a comma after every word, flite puts a pause
// between all of them.
std::vector<std::size_t> phonesPerWord(const std::string& voice, const std::vector<std::string>& words) {
    std::string separated;
    for (const std::string& word : words) {
        separated += word + ", ";
    }
    std::istringstream printed(flite({"-voice", voice, "-ps", "-t", separated, "none"}));
    std::vector<std::size_t> counts;
    // Non-pause phones are counted until the next pause; the current > 0 check keeps back-to-back
    // pauses from adding empty words. For example, "pau a b pau c pau" gives 2 and 1.
    std::size_t current = 0;
    std::string phone;
    while (printed >> phone) {
        if (phone != "pau") {
            ++current;
        } else if (current > 0) {
            counts.push_back(current);
            current = 0;
        }
    }
    // A word flite did not set apart with pauses makes the counts disagree, and that throws.
    if (counts.size() != words.size()) {
        throw std::runtime_error("flite did not separate the words of: " + separated);
    }
    return counts;
}

void addNoise(std::vector<float>& samples) {
    // The seed is fixed, so every run and every track gets the same noise. state >> 8 has 24 bits;
    // dividing by 2^23 and subtracting 1 gives [-1, 1), which is then scaled to the amplitude.
    std::uint32_t state = 12345;
    for (float& sample : samples) {
        state = state * 1664525u + 1013904223u;
        sample += noiseAmplitude * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
}

}  // namespace

std::vector<std::string> SpokenMeeting::normalizedWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    std::string word;
    while (stream >> word) {
        std::string clean;
        for (const char character : word) {
            if (std::isalnum(static_cast<unsigned char>(character)) || character == '\'') {
                clean.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(character))));
            }
        }
        if (!clean.empty()) {
            words.push_back(clean);
        }
    }
    return words;
}

SpokenMeeting SpokenMeeting::speak(const std::filesystem::path& folder, std::span<const Turn> turns,
                                   double pauseSeconds, double totalSeconds) {
    // Phone counts per word, asked once per voice for all its words (starting a voice is slow).
    std::map<std::string, std::vector<std::string>> wordsOfVoice;
    // Words are collected per voice in turn order, so the second loop can take each turn's counts
    // in that same order through wordsUsed.
    for (const Turn& turn : turns) {
        const std::vector<std::string> words = normalizedWords(turn.text);
        auto& all = wordsOfVoice[turn.voice];
        all.insert(all.end(), words.begin(), words.end());
    }
    std::map<std::string, std::vector<std::size_t>> countsOfVoice;
    for (const auto& [voice, words] : wordsOfVoice) {
        countsOfVoice[voice] = phonesPerWord(voice, words);
    }
    std::map<std::string, std::size_t> wordsUsed;

    SpokenMeeting meeting;
    double cursor = pauseSeconds;
    for (std::size_t index = 0; index < turns.size(); ++index) {
        const Turn& turn = turns[index];
        const std::filesystem::path wave = folder / ("turn-" + std::to_string(index) + ".wav");
        const std::vector<Phone> phones =
            timedPhones(flite({"-voice", turn.voice, "-psdur", "-t", turn.text, "-o", wave.string()}));
        const std::vector<std::string> words = normalizedWords(turn.text);
        // This turn's counts are the next words.size() entries of its voice's list.
        const auto counts = std::span(countsOfVoice[turn.voice]).subspan(wordsUsed[turn.voice], words.size());
        wordsUsed[turn.voice] += words.size();
        const std::vector<float> audio = readWave(wave);

        std::vector<Phone> spoken;
        // A spoken phone starts where the phone before it ends, so a word after a pause starts
        // when the pause ends.
        std::vector<double> startOfSpoken;  // end of the phone before, pauses included
        double previousEnd = 0;
        for (const Phone& phone : phones) {
            if (phone.name != "pau") {
                spoken.push_back(phone);
                startOfSpoken.push_back(previousEnd);
            }
            previousEnd = phone.endSeconds;
        }
        std::size_t total = 0;
        for (const std::size_t count : counts) {
            total += count;
        }
        // The phones of flite's run on the raw text must match the per-word counts from the
        // comma-separated run, or word times would be misaligned.
        if (total != spoken.size()) {
            throw std::runtime_error("phones of the words do not add up for: " + turn.text);
        }
        // The wave starts with a pause; place the first word's start `pauseSeconds` after the
        // previous turn's last word.
        const double waveStart = cursor - startOfSpoken.front();
        std::size_t phone = 0;
        for (std::size_t word = 0; word < words.size(); ++word) {
            // A word spans from its first phone's start to its last phone's end, both shifted by
            // waveStart.
            const double start = waveStart + startOfSpoken[phone];
            phone += counts[word];
            meeting.words_.push_back({words[word], start, waveStart + spoken[phone - 1].endSeconds});
        }
        meeting.turns_.push_back({turn.voice, cursor, meeting.words_.back().endSeconds});

        // The offset is truncated to a whole sample. The copy replaces any samples already there
        // instead of adding to them.
        const auto offset = static_cast<std::size_t>(waveStart * sampleRate);
        meeting.samples_.resize(std::max(meeting.samples_.size(), offset + audio.size()), 0.0f);
        std::copy(audio.begin(), audio.end(), meeting.samples_.begin() + static_cast<std::ptrdiff_t>(offset));
        meeting.placed_.push_back({turn.voice, offset, audio});
        // The next turn's first word starts pauseSeconds after this turn's last word ends.
        cursor = meeting.turns_.back().endSeconds + pauseSeconds;
    }
    const auto total = static_cast<std::size_t>(totalSeconds * sampleRate);
    // The turns must fit in totalSeconds; otherwise the rest is zero-padded before the noise is
    // added.
    if (meeting.samples_.size() > total) {
        throw std::runtime_error("the spoken meeting is longer than " + std::to_string(totalSeconds) + " s");
    }
    meeting.samples_.resize(total, 0.0f);
    addNoise(meeting.samples_);
    return meeting;
}

std::vector<float> SpokenMeeting::samplesOf(const std::set<std::string>& voices) const {
    // The track has the mix's full length, with the chosen voices' turns at the same offsets and
    // the same noise as the mix.
    std::vector<float> track(samples_.size(), 0.0f);
    for (const PlacedAudio& turn : placed_) {
        if (voices.contains(turn.voice)) {
            std::copy(turn.samples.begin(), turn.samples.end(), track.begin() + static_cast<std::ptrdiff_t>(turn.offset));
        }
    }
    addNoise(track);
    return track;
}

SpokenMeeting SpokenMeeting::budgetMeeting(const std::filesystem::path& folder) {
    static const std::vector<Turn> turns = {
        {"rms", "Good morning everyone. Let us start with the budget for the next quarter."},
        {"slt", "Thank you. The sales team needs more money for travel this year."},
        {"rms", "How much more do they need compared to last year?"},
        {"slt", "About twenty percent. Most of it goes to visiting customers in the south."},
        {"rms", "That sounds reasonable. Can we cut the cost of the new office instead?"},
        {"slt", "Yes, I think so."},
        {"rms", "Good. Please send me the numbers by Friday so I can check them."},
        {"slt", "I will do that. Should we also talk about hiring two new engineers?"},
        {"rms", "Not today. We will discuss hiring at the meeting next week."},
        {"slt", "Fine. Then I have nothing else for now."},
        {"rms", "Thank you all for coming. See you next week."},
    };
    // Two voices take turns, with 0.8 s between turns, and everything must fit in 60 s or speak
    // throws.
    return speak(folder, turns, 0.8, 60.0);
}

}  // namespace varnelo::test
