// The recorder's main-thread time for one committed chunk three hours into a recording, in a
// library of 1,000 meetings with full details: the capture event's task (counters, the
// library entry's chunk count and duration written to "library.json", the planning pass handed
// to the scheduler queue) and the task that tells the processing controller afterwards. The
// planning pass itself runs off the main thread and is not counted.
//
// Printed as a ratio to one frame at 60 Hz (16.7 ms; goal: at most 1), and beside it the ratio
// to writing the same library bytes atomically by hand, the floor of any update that writes
// the file. The counter processor_ms is the part the main thread spent computing; the rest of
// its time it waited, mostly for the file to reach the disk. The same is measured on a slow
// disk whose every sync takes 200 ms (a laptop disk under load, a USB drive, a network home).
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/JsonCoding.hpp"

#include "FullMeetingLibrary.hpp"
#include "RatioReporter.hpp"
#include "VarneloApp/viewmodel/RecorderHarness.hpp"
#include "support/SlowSyncFileSystem.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <thread>

namespace {

using namespace varnelo;
using Clock = std::chrono::steady_clock;

// Two tracks of 10-second chunks for three hours.
constexpr int chunksPerTrack = 3 * 360;
constexpr double frameSeconds = 1.0 / 60;
constexpr auto slowSync = std::chrono::milliseconds(200);

// A recording three hours in, on a fake capture, in a data folder with the full library.
class ThreeHourRecording {
public:
    // `libraryFiles`: what "library.json" is written through; the real file system when null.
    explicit ThreeHourRecording(FileSystem* libraryFiles = nullptr) {
        harness_.libraryFiles = libraryFiles;
        harness_.seedLibrary(bench::fillWithFullMeetings);
        RecorderViewModel& model = harness_.make();
        model.setConsentConfirmed(true);
        bool started = false;
        model.start([&started] { started = true; });
        if (!harness_.runUntil([&started] { return started; }) || !model.isRecording()) {
            throw std::runtime_error("the recording did not start");
        }
        kicks_ = harness_.model().observe(RecorderChange::processing, [this] { ++kickCount_; });
        for (int index = 0; index < chunksPerTrack; ++index) {
            commitBothTracks();
            harness_.main.runUntilIdle();
        }
        harness_.runUntil([this] { return kickCount_ == kickExpected_; }, std::chrono::minutes(10));
    }

    struct Cost {
        std::chrono::duration<double> wall{};
        // What the main thread itself computed, without waiting for the disk or the processor.
        std::chrono::duration<double> processor{};
    };

    // Reports the next chunk and returns the main thread's time until the processing
    // controller was told of it.
    Cost nextChunk() {
        const AudioSource source = ++reported_ % 2 == 0 ? AudioSource::microphone : AudioSource::meeting;
        harness_.capture()->emit(CaptureEvent::committed(harness_.capture()->nextChunk(source, end(source), 10)));
        ++kickExpected_;
        Cost cost;
        while (kickCount_ < kickExpected_) {
            const auto begin = Clock::now();
            const auto processorBegin = threadTime();
            if (harness_.main.runUntilIdle() > 0) {
                cost.wall += Clock::now() - begin;
                cost.processor += threadTime() - processorBegin;
            } else {
                std::this_thread::yield();
            }
        }
        return cost;
    }

    std::filesystem::path libraryFile() const { return harness_.dataFolder() / "library.json"; }

private:
    static std::chrono::duration<double> threadTime() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    }
    double end(AudioSource source) {
        return source == AudioSource::microphone ? harness_.model().microphoneSavedUntil()
                                                 : harness_.model().meetingSavedUntil();
    }
    void commitBothTracks() {
        for (const AudioSource source : {AudioSource::microphone, AudioSource::meeting}) {
            harness_.capture()->emit(CaptureEvent::committed(harness_.capture()->nextChunk(source, end(source), 10)));
            ++kickExpected_;
        }
    }

    test::RecorderHarness harness_;
    ChangeObservers::Subscription kicks_;
    int kickCount_ = 0;
    int kickExpected_ = 0;
    int reported_ = 0;
};

ThreeHourRecording& recording() {
    static ThreeHourRecording shared;
    return shared;
}

ThreeHourRecording& recordingOnASlowDisk() {
    static test::SlowSyncFileSystem disk(slowSync);
    static ThreeHourRecording shared(&disk);
    return shared;
}

void committedChunk(benchmark::State& state, ThreeHourRecording& three) {
    std::chrono::duration<double> processor{};
    for (auto _ : state) {
        const ThreeHourRecording::Cost cost = three.nextChunk();
        state.SetIterationTime(cost.wall.count());
        processor += cost.processor;
    }
    state.counters["processor_ms"] =
        benchmark::Counter(processor.count() * 1000, benchmark::Counter::kAvgIterations);
}

void atomicWriteOfTheLibrary(benchmark::State& state) {
    const auto file = recording().libraryFile();
    const Bytes bytes = DurableFiles::readFile(file);
    for (auto _ : state) DurableFiles::replaceAtomically(file, bytes);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void committedChunkAtThreeHours(benchmark::State& state) { committedChunk(state, recording()); }
void committedChunkOnASlowDisk(benchmark::State& state) { committedChunk(state, recordingOnASlowDisk()); }

BENCHMARK(committedChunkAtThreeHours)
    ->Name("committed chunk at three hours, 1,000 meetings")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(committedChunkOnASlowDisk)
    ->Name("committed chunk at three hours, 1,000 meetings, 200 ms syncs")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(atomicWriteOfTheLibrary)->Name("atomic write of the library's bytes")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    varnelo::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double chunk = reporter.seconds["committed chunk at three hours, 1,000 meetings"];
    const double write = reporter.seconds["atomic write of the library's bytes"];
    if (chunk > 0) {
        std::printf("recording_pass: main-thread time per committed chunk = %.2f ms; / one 60 Hz frame (16.7 ms) = "
                    "%.2f (goal <= 1)\n",
                    chunk * 1000, chunk / frameSeconds);
    }
    const double slow = reporter.seconds["committed chunk at three hours, 1,000 meetings, 200 ms syncs"];
    if (slow > 0) {
        std::printf("recording_pass: the same with every sync taking 200 ms = %.2f ms; / one 60 Hz frame = %.2f "
                    "(goal <= 1)\n",
                    slow * 1000, slow / frameSeconds);
    }
    if (chunk > 0 && write > 0) {
        std::printf("recording_pass: / atomic write of the library's bytes = %.2f\n", chunk / write);
    }
    benchmark::Shutdown();
    return 0;
}
