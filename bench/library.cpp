// The meeting library and the live search under the sizes the app meets:
//
// - `update` of a library of 1,000 meetings with full details (participants, every custom
//   field filled, recognition phrases, notes) and 20 custom fields, against the baseline of
//   writing the same bytes atomically by hand: the rest is copying, checking and encoding;
// - the highlight ranges of a search term over the segments of a three-hour transcript, as the
//   meeting view asks for them, against a plain case-sensitive substring search of the same
//   segments (target: at most 5 times the baseline). The view makes one pass per keystroke,
//   after other work; so each measured pass follows an unmeasured pass of the other search.
//   Passes repeated back to back are measured too, for comparison: there the plain search gains
//   most, from caches and branch history trained on exactly these segments.
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/LiveTextSearch.hpp"
#include "MeetingCore/MeetingLibrary.hpp"

#include "FullMeetingLibrary.hpp"
#include "RatioReporter.hpp"
#include "support/TempDirectory.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace varnelo;

// About 150 spoken words a minute for three hours, ten words to a segment.
constexpr int segmentCount = 150 * 180 / 10;
constexpr int wordsPerSegment = 10;
constexpr std::string_view searchTerm = "muller";

// A fixed sequence, so every run measures the same library and transcript.
class Sequence {
public:
    std::uint32_t next(std::uint32_t bound) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33) % bound;
    }

private:
    std::uint64_t state_ = 0x5EED;
};

struct FullLibrary {
    FullLibrary() { library.update(bench::fillWithFullMeetings); }
    test::TempDirectory folder;
    MeetingLibrary library{folder.path()};
};

void atomicWriteOfTheSameBytes(benchmark::State& state) {
    const FullLibrary full;
    const std::string text = writeJson(encodeJson(full.library.snapshot()));
    for (auto _ : state) DurableFiles::replaceAtomically(full.folder / "library.json", bytesOf(text));
    state.counters["bytes"] = static_cast<double>(text.size());
}

void updateOfOneThousandMeetings(benchmark::State& state) {
    FullLibrary full;
    bool pinned = false;
    for (auto _ : state) {
        pinned = !pinned;
        full.library.update([&](LibrarySnapshot& snapshot) { snapshot.meetings[500].pinned = pinned; });
    }
}

// Ten-word segments of German meeting talk; now and then the name, in its spellings.
std::vector<std::string> threeHourTranscript() {
    constexpr std::array<std::string_view, 24> words{
        "wir",   "müssen", "das",     "Angebot", "noch",   "einmal", "prüfen", "und",
        "dann",  "mit",    "Müller",  "über",    "die",    "Größe",  "des",    "Projekts",
        "reden", "MÜLLER", "schickt", "Termine", "morgen", "früh",   "Muller", "Straße"};
    Sequence sequence;
    std::vector<std::string> segments;
    for (int index = 0; index < segmentCount; ++index) {
        std::string segment;
        for (int word = 0; word < wordsPerSegment; ++word) {
            if (word > 0) segment += ' ';
            segment += words[sequence.next(words.size())];
        }
        segments.push_back(segment + ".");
    }
    return segments;
}

std::size_t plainPass(const std::vector<std::string>& segments) {
    std::size_t found = 0;
    for (const std::string& segment : segments) {
        for (auto at = segment.find(searchTerm); at != std::string::npos;
             at = segment.find(searchTerm, at + searchTerm.size())) {
            ++found;
        }
    }
    return found;
}

std::size_t livePass(const std::vector<std::string>& segments, const LiveTextSearch& search) {
    std::size_t found = 0;
    for (const std::string& segment : segments) found += search.ranges(segment).size();
    return found;
}

void searchPasses(benchmark::State& state, bool live, bool afterOtherSearch) {
    const auto segments = threeHourTranscript();
    const LiveTextSearch search{searchTerm};
    const auto pass = [&](bool liveSearch) { return liveSearch ? livePass(segments, search) : plainPass(segments); };
    std::size_t found = 0;
    for (auto _ : state) {
        if (afterOtherSearch) {
            state.PauseTiming();
            benchmark::DoNotOptimize(pass(!live));
            state.ResumeTiming();
        }
        found = pass(live);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
}

BENCHMARK(atomicWriteOfTheSameBytes)->Name("atomic write of the library's bytes")->Unit(benchmark::kMillisecond);
BENCHMARK(updateOfOneThousandMeetings)->Name("update of 1,000 meetings")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchPasses, plain, false, true)
    ->Name("plain substring search, three hours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchPasses, live, true, true)->Name("live search ranges, three hours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchPasses, plainRepeated, false, false)
    ->Name("plain substring search, three hours, repeated")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(searchPasses, liveRepeated, true, false)
    ->Name("live search ranges, three hours, repeated")
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    varnelo::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double write = reporter.seconds["atomic write of the library's bytes"];
    const double update = reporter.seconds["update of 1,000 meetings"];
    if (write > 0 && update > 0) {
        std::printf("library: update of 1,000 meetings = %.1f ms; / atomic write of the same bytes = %.2f\n",
                    update * 1000, update / write);
    }
    const double plain = reporter.seconds["plain substring search, three hours"];
    const double live = reporter.seconds["live search ranges, three hours"];
    if (plain > 0 && live > 0) {
        std::printf("library: live search ranges over three hours = %.2f ms; / plain substring search = %.2f "
                    "(target <= 5)\n",
                    live * 1000, live / plain);
    }
    const double plainRepeated = reporter.seconds["plain substring search, three hours, repeated"];
    const double liveRepeated = reporter.seconds["live search ranges, three hours, repeated"];
    if (plainRepeated > 0 && liveRepeated > 0) {
        std::printf("library: the same passes repeated back to back = %.2f ms; / plain substring search = %.2f\n",
                    liveRepeated * 1000, liveRepeated / plainRepeated);
    }
    benchmark::Shutdown();
    return 0;
}
