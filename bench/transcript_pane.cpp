// The transcript pane of a three-hour meeting (the meeting of `transcript_load`), on a real data
// folder and real widgets (offscreen):
//
// - reload: everything one reload does (read the clock, assemble the transcript, count the
//   jobs, read the summary, lay out speaker blocks and names, fingerprint; then on the main
//   thread the times, the list of cards, tints, search state and the first paint) against
//   `TranscriptStorage::load` alone, taking turns (target: at most 3);
// - the part of a reload that holds the main thread (the reading runs on the pane's own queue)
//   as a share of one 60 Hz frame (target: at most 1);
// - one search keystroke with highlighting: filter the blocks, hide and show cards, mark every
//   hit, paint; as a share of one frame (target: at most 0.5). The keystrokes alternate between
//   two words that each occur in many blocks, so every keystroke changes most cards.
#include "MeetingCore/LiveTextSearch.hpp"
#include "MeetingCore/RecordingClock.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/TranscriptTimestampMode.hpp"
#include "VarneloApp/ui/parts/SpeakerColour.hpp"
#include "VarneloApp/ui/results/TranscriptBlockList.hpp"
#include "VarneloApp/viewmodel/results/MeetingResultsRead.hpp"

#include "InterleavedRuns.hpp"
#include "RatioReporter.hpp"
#include "ThreeHourMeeting.hpp"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWindow>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace varnelo;
using bench::recorded;

constexpr double frameSeconds = 1.0 / 60.0;

QApplication& application() {
    static int argc = 1;
    static char name[] = "transcript_pane";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// The pane's list of cards at the size of a detail column, shown.
TranscriptBlockList& view() {
    application();
    static auto* shown = [] {
        auto* made = new TranscriptBlockList;
        made->resize(860, 560);
        made->show();
        // Until the window is exposed a repaint draws nothing.
        while (!made->windowHandle() || !made->windowHandle()->isExposed()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return made;
    }();
    return *shown;
}

// What the main thread does with a reading: times, the list of cards, tints, the search, the
// first paint. Returns the time it took.
double show(const MeetingResultsRead& read) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begun = Clock::now();
    const TranscriptPresentation& transcript = *read.transcript;
    const RecordingClock clock{Date::fromUnixSeconds(1'709'284'500), "Europe/Berlin"};
    std::vector<QString> stamps;
    std::vector<QColor> tints;
    stamps.reserve(transcript.blocks().size());
    tints.reserve(transcript.blocks().size());
    const auto colours = transcript.colours(SpeakerColorPreset::sage);
    for (const TranscriptBlock& block : transcript.blocks()) {
        stamps.push_back(QString::fromStdString(
            format(TranscriptTimestampMode::elapsed, block.firstSegment().startSeconds, clock)));
        tints.push_back(SpeakerColour::of(TranscriptPresentation::colour(colours, block.speaker)));
    }
    TranscriptBlockList& shown = view();
    shown.setTranscript(read.transcript, std::move(stamps));
    shown.setTints(std::move(tints), true);
    const LiveTextSearch none("");
    shown.setSearch(none, transcript.matching(none));
    shown.viewport()->repaint();
    return std::chrono::duration<double>(Clock::now() - begun).count();
}

MeetingResultsRead reading() {
    const bench::RecordedMeeting& data = recorded();
    return MeetingResultsRead::read(bench::meeting, data.root.path(), data.database);
}

void compareReloads() {
    using bench::InterleavedRuns;
    const bench::RecordedMeeting& data = recorded();
    std::size_t blocks = 0;
    enum { load, reload };
    const auto runs = InterleavedRuns::run(
        {InterleavedRuns::timed("TranscriptStorage::load", [&] { benchmark::DoNotOptimize(data.load()); }),
         InterleavedRuns::timed("reload",
                                [&] {
                                    const MeetingResultsRead read = reading();
                                    show(read);
                                    blocks = read.transcript->blocks().size();
                                })},
        60, 2);
    std::printf("transcript_pane: %zu blocks\n", blocks);
    runs.printRatio("transcript_pane: reload / TranscriptStorage::load", reload, load, "<= 3");
}

void reloadOnTheMainThread(benchmark::State& state) {
    const MeetingResultsRead read = reading();
    for (auto _ : state) state.SetIterationTime(show(read));
}

void searchKeystroke(benchmark::State& state) {
    const MeetingResultsRead read = reading();
    show(read);
    const std::array<LiveTextSearch, 2> keystrokes{LiveTextSearch("budget"), LiveTextSearch("protokoll")};
    std::size_t next = 0;
    std::size_t shown = 0;
    for (auto _ : state) {
        const LiveTextSearch& search = keystrokes[next++ % keystrokes.size()];
        const std::vector<std::size_t> matching = read.transcript->matching(search);
        view().setSearch(search, matching);
        view().viewport()->repaint();
        shown = matching.size();
    }
    state.counters["shown blocks"] = static_cast<double>(shown);
}

// For comparison: the search alone, filter and every hit of the shown blocks, without widgets.
void searchAlone(benchmark::State& state) {
    const MeetingResultsRead read = reading();
    const std::array<LiveTextSearch, 2> keystrokes{LiveTextSearch("budget"), LiveTextSearch("protokoll")};
    std::size_t next = 0;
    for (auto _ : state) {
        const LiveTextSearch& search = keystrokes[next++ % keystrokes.size()];
        for (const std::size_t block : read.transcript->matching(search)) {
            benchmark::DoNotOptimize(search.ranges(read.transcript->blocks()[block].text));
        }
    }
}

void filterAlone(benchmark::State& state) {
    const MeetingResultsRead read = reading();
    const std::array<LiveTextSearch, 2> keystrokes{LiveTextSearch("budget"), LiveTextSearch("protokoll")};
    std::size_t next = 0;
    for (auto _ : state) benchmark::DoNotOptimize(read.transcript->matching(keystrokes[next++ % keystrokes.size()]));
}

BENCHMARK(reloadOnTheMainThread)
    ->Name("reload on the main thread")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5);
BENCHMARK(searchKeystroke)->Name("search keystroke")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(searchAlone)->Name("search alone")->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(filterAlone)->Name("filter alone")->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    varnelo::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    compareReloads();
    const double main = reporter.seconds["reload on the main thread"];
    const double keystroke = reporter.seconds["search keystroke"];
    if (main > 0) {
        std::printf("transcript_pane: reload on the main thread %.1f ms / one frame = %.2f (target <= 1)\n", main * 1000,
                    main / frameSeconds);
    }
    if (keystroke > 0) {
        std::printf("transcript_pane: search keystroke %.2f ms / one frame = %.2f (target <= 0.5)\n", keystroke * 1000,
                    keystroke / frameSeconds);
    }
    benchmark::Shutdown();
    return 0;
}
