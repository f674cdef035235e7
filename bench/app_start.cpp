// Tessivo's start with a large library: from the moment the process is started to the first
// paint of its main window, with 5,000 meetings (full details) in "library.json", against the
// same start with an empty library. The two alternate in pairs within one run (warm file
// caches for both); printed are the median of the pair ratios (goal: at most 1.5) and the
// median of each start. Runs the real application offscreen, without a sound server; the
// program starts itself again as the measured process.
#include "MeetingCore/MeetingLibrary.hpp"
#include "Tessivo/TessivoApplication.hpp"
#include "VarneloApp/ui/shell/MainWindow.hpp"

#include "FullMeetingLibrary.hpp"
#include "support/ChildProcess.hpp"
#include "support/TempDirectory.hpp"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace varnelo;
using Clock = std::chrono::steady_clock;

constexpr int largeLibraryMeetings = 5'000;
constexpr int pairs = 9;
constexpr const char* childFlag = "--measured-start";
// Before the time in the measured process's output, which also holds what Qt writes to stderr.
constexpr const char* paintMark = "first-paint";

// Prints the time of the first paint of anything in `window` and ends the process there.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget& window) : window_(window) {}

    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        auto* widget = qobject_cast<QWidget*>(target);
        if (widget == nullptr || widget->window() != &window_) return false;
        std::printf("%s %lld\n", paintMark, static_cast<long long>(Clock::now().time_since_epoch().count()));
        std::fflush(stdout);
        std::_Exit(0);
    }

private:
    QWidget& window_;
};

int measuredStart(int argc, char** argv) {
    TessivoApplication::prepareProcess();
    QApplication application(argc, argv);
    TessivoApplication tessivo(application);
    FirstPaint firstPaint(tessivo.shell().mainWindow());
    application.installEventFilter(&firstPaint);
    return tessivo.run();
}

// A home folder whose data folder holds `meetings` meetings with full details.
std::filesystem::path homeWith(const std::filesystem::path& home, int meetings) {
    const std::filesystem::path data = home / ".local/share/Varnelo";
    std::filesystem::create_directories(home / ".config");
    std::filesystem::create_directories(home / "run");
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
    MeetingLibrary(data).update([meetings](LibrarySnapshot& snapshot) {
        const Uuid project = Uuid::random();
        std::vector<MeetingFieldDefinition> fields;
        for (int index = 0; index < bench::fullLibraryFields; ++index) {
            fields.push_back({Uuid::random(), "Feld " + std::to_string(index + 1)});
        }
        snapshot.projects = {{project, "Kunden"}};
        snapshot.customFields = fields;
        for (int index = 0; index < meetings; ++index) {
            snapshot.meetings.push_back(bench::fullMeeting(index, fields, project));
        }
    });
    return home;
}

// Milliseconds from the start of the process to its first paint.
double startToFirstPaint(const std::string& program, const std::filesystem::path& home) {
    const std::filesystem::path output = home / "first-paint.txt";
    const test::ChildProcess::Environment environment{
        {"HOME", home.string()},
        {"XDG_DATA_HOME", (home / ".local/share").string()},
        {"XDG_CONFIG_HOME", (home / ".config").string()},
        {"XDG_RUNTIME_DIR", (home / "run").string()},
        {"PULSE_SERVER", "unix:" + (home / "no-sound-server").string()},
        {"QT_QPA_PLATFORM", "offscreen"},
        {"LANG", "de_DE.UTF-8"},
    };
    std::filesystem::remove(output);
    const auto started = Clock::now();
    test::ChildProcess child({program, childFlag}, environment, output);
    child.wait();
    std::ifstream file(output);
    long long painted = 0;
    for (std::string word; file >> word;) {
        if (word == paintMark && file >> painted) break;
    }
    if (painted == 0) throw std::runtime_error("the measured start did not paint its main window");
    return std::chrono::duration<double, std::milli>(Clock::duration(painted) - started.time_since_epoch()).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == childFlag) return measuredStart(argc, argv);
    const std::string program = std::filesystem::canonical("/proc/self/exe").string();
    test::TempDirectory temp;
    const std::filesystem::path empty = homeWith(temp / "empty", 0);
    const std::filesystem::path large = homeWith(temp / "large", largeLibraryMeetings);
    std::printf("app_start: library.json with %d meetings: %.1f MiB\n", largeLibraryMeetings,
                static_cast<double>(std::filesystem::file_size(large / ".local/share/Varnelo/library.json")) / (1 << 20));

    // One pair to warm the caches, not counted.
    startToFirstPaint(program, empty);
    startToFirstPaint(program, large);
    std::vector<double> emptyTimes, largeTimes, ratios;
    for (int pair = 0; pair < pairs; ++pair) {
        // The order alternates, so neither side always runs second.
        const bool largeFirst = pair % 2 == 1;
        const double first = startToFirstPaint(program, largeFirst ? large : empty);
        const double second = startToFirstPaint(program, largeFirst ? empty : large);
        const double emptyTime = largeFirst ? second : first;
        const double largeTime = largeFirst ? first : second;
        emptyTimes.push_back(emptyTime);
        largeTimes.push_back(largeTime);
        ratios.push_back(largeTime / emptyTime);
        std::printf("app_start: pair %d: empty %.1f ms, %d meetings %.1f ms, ratio %.2f\n", pair + 1, emptyTime,
                    largeLibraryMeetings, largeTime, largeTime / emptyTime);
    }
    std::printf("app_start: process start to first paint, median of %d: empty library %.1f ms, %d meetings %.1f ms\n",
                pairs, median(emptyTimes), largeLibraryMeetings, median(largeTimes));
    std::printf("app_start: median of the pair ratios = %.2f (goal <= 1.5); load average %s\n", median(ratios),
                loadAverage().c_str());
    return 0;
}
