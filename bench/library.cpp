// The meeting library and the live search under the sizes the app meets:
//
// - `update` of a library of 1,000 meetings with full details (participants, every custom
//   field filled, recognition phrases, notes) and 20 custom fields, against the baseline of
//   writing the same bytes atomically by hand: the rest is copying, checking and encoding;
// - the highlight ranges of a search term over the segments of a three-hour transcript, as the
//   meeting view asks for them, against a plain case-sensitive substring search of the same
//   segments (target: at most 5 times the baseline). The view makes one pass per keystroke,
//   after other work; so the two searches take turns, each pass following one of the other.
//   Passes repeated back to back are measured too, for comparison: there the plain search gains
//   most, from caches and branch history trained on exactly these segments.
//
// Each pair is measured in turns, round after round, and printed as the median of the rounds'
// ratios with their spread.
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/LiveTextSearch.hpp"
#include "MeetingCore/MeetingLibrary.hpp"

#include "FullMeetingLibrary.hpp"
#include "InterleavedRuns.hpp"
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

using bench::InterleavedRuns;

void compareUpdates() {
    const FullLibrary written;
    const std::string text = writeJson(encodeJson(written.library.snapshot()));
    FullLibrary updated;
    bool pinned = false;
    enum { write, update };
    const auto runs = InterleavedRuns::run(
        {InterleavedRuns::timed("atomic write of the same bytes",
                                [&] { DurableFiles::replaceAtomically(written.folder / "library.json", bytesOf(text)); }),
         InterleavedRuns::timed("update of 1,000 meetings",
                                [&] {
                                    pinned = !pinned;
                                    updated.library.update(
                                        [&](LibrarySnapshot& snapshot) { snapshot.meetings[500].pinned = pinned; });
                                })},
        300, 3);
    std::printf("library: %zu bytes\n", text.size());
    runs.printRatio("library: update of 1,000 meetings / atomic write of the same bytes", update, write);
}

// Each way's last pass is timed; the first of its `passes` passes follows the other way's.
void compareSearches(const char* label, int passes, const char* goal) {
    const auto segments = threeHourTranscript();
    const LiveTextSearch search{searchTerm};
    const auto way = [passes](std::string name, auto pass) {
        return InterleavedRuns::timedAfter(
            std::move(name), [passes, pass] {
                for (int untimed = 1; untimed < passes; ++untimed) benchmark::DoNotOptimize(pass());
            },
            [pass] { benchmark::DoNotOptimize(pass()); });
    };
    enum { plain, live };
    const auto runs = InterleavedRuns::run(
        {way("plain substring search", [&] { return plainPass(segments); }),
         way("live search ranges", [&] { return livePass(segments, search); })},
        500, 5, 20);
    runs.printRatio(label, live, plain, goal);
}

}  // namespace

int main() {
    compareUpdates();
    std::printf("library: search term \"%.*s\" over %d segments of three hours\n", static_cast<int>(searchTerm.size()),
                searchTerm.data(), segmentCount);
    compareSearches("library: live search ranges / plain substring search", 1, "<= 5");
    compareSearches("library: the same passes repeated back to back, live / plain", 4, "");
    return 0;
}
