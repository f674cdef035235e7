// One keystroke in the workspace sidebar's search over a library of 5,000 meetings with titles,
// projects and notes: the search filter and the sections built again, the sidebar's list model
// reset; and the same with the list laid out afresh, as the window does before it draws. Each is
// printed as a share of one frame at 60 Hz (16.7 ms); the goal is at most a quarter of it.
// The keystrokes type "protokoll" letter by letter, over and over.
#include "support/app/RecorderHarness.hpp"

#include "VarneloApp/ui/workspace/SidebarListModel.hpp"
#include "VarneloApp/ui/workspace/SidebarListView.hpp"
#include "VarneloApp/viewmodel/workspace/Workspace.hpp"

#include "RatioReporter.hpp"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace {

using namespace varnelo;

constexpr int meetingCount = 5'000;
constexpr int projectCount = 30;
constexpr int expandedProjects = 10;
constexpr double frameSeconds = 1.0 / 60.0;
constexpr std::string_view typed = "protokoll";

// A fixed sequence, so every run measures the same library.
class Sequence {
public:
    std::uint32_t next(std::uint32_t bound) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33) % bound;
    }

private:
    std::uint64_t state_ = 0x5EED;
};

std::string words(Sequence& sequence, int count) {
    constexpr std::array<std::string_view, 24> vocabulary{
        "Angebot", "prüfen",  "Müller",   "Termin",   "Protokoll", "Budget", "Planung",  "Kunde",
        "Größe",   "Projekt", "Straße",   "Freigabe", "Rückfrage", "Team",   "Quartal",  "Bericht",
        "Entwurf", "Abnahme", "Vertrieb", "Schulung", "Workshop",  "Retro",  "Kickoff", "Übergabe"};
    std::string text;
    for (int word = 0; word < count; ++word) {
        if (word > 0) text += ' ';
        text += vocabulary[sequence.next(vocabulary.size())];
    }
    return text;
}

// The view model over a data folder whose library holds the 5,000 meetings, with the
// workspace and its sidebar list on it.
struct Sidebar {
    Sidebar() {
        Sequence sequence;
        std::vector<Uuid> projects;
        harness.seedLibrary([&](LibrarySnapshot& snapshot) {
            for (int index = 0; index < projectCount; ++index) {
                projects.push_back(Uuid::random());
                snapshot.projects.push_back({projects.back(), "Projekt " + words(sequence, 2)});
            }
            for (int index = 0; index < meetingCount; ++index) {
                MeetingEntry entry;
                entry.id = Uuid::random();
                entry.title = words(sequence, 3) + " " + std::to_string(index);
                entry.notes = words(sequence, 30);
                entry.state = std::string(MeetingEntry::completed);
                entry.pinned = sequence.next(20) == 0;
                if (sequence.next(10) < 6) entry.projectID = projects[sequence.next(projectCount)];
                snapshot.meetings.push_back(std::move(entry));
            }
        });
        harness.make();
        state = std::make_unique<Workspace>(harness.model());
        for (int index = 0; index < expandedProjects; ++index) state->toggleExpanded(projects[static_cast<std::size_t>(index)]);
        model = std::make_unique<SidebarListModel>(*state);
        view = std::make_unique<SidebarListView>(*model);
        view->resize(260, 700);
        view->show();
        QApplication::processEvents();
    }

    // The next keystroke: one more letter, or the first one again.
    void type() {
        position = position % typed.size() + 1;
        state->setSearch(std::string(typed.substr(0, position)));
    }

    varnelo::test::RecorderHarness harness;
    std::unique_ptr<Workspace> state;
    std::unique_ptr<SidebarListModel> model;
    std::unique_ptr<SidebarListView> view;
    std::size_t position = 0;
};

// Made once for both benchmarks, removed (with its data folder) at the end.
std::unique_ptr<Sidebar> shared;

Sidebar& sidebar() {
    if (!shared) shared = std::make_unique<Sidebar>();
    return *shared;
}

void keystroke(benchmark::State& state) {
    Sidebar& shown = sidebar();
    for (auto _ : state) {
        shown.type();
        benchmark::DoNotOptimize(shown.model->rowCount());
    }
    state.counters["rows"] = shown.model->rowCount();
}

void keystrokeLaidOut(benchmark::State& state) {
    Sidebar& shown = sidebar();
    for (auto _ : state) {
        shown.type();
        shown.view->doItemsLayout();
    }
    state.counters["rows"] = shown.model->rowCount();
}

BENCHMARK(keystroke)->Name("keystroke: filter, sections, model reset")->Unit(benchmark::kMillisecond);
BENCHMARK(keystrokeLaidOut)->Name("keystroke with the list laid out")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    varnelo::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"keystroke: filter, sections, model reset", "keystroke with the list laid out"}) {
        const double seconds = reporter.seconds[name];
        if (seconds > 0) {
            std::printf("sidebar_filter: %s over %d meetings = %.2f ms; / one 60 Hz frame = %.3f (goal <= 0.25)\n", name,
                        meetingCount, seconds * 1000, seconds / frameSeconds);
        }
    }
    shared.reset();
    benchmark::Shutdown();
    return 0;
}
