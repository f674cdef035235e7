// The recorder's main-thread time for one committed chunk three hours into a recording, in a
// library of 1,000 meetings with full details: the capture event's task (counters, the
// library entry's chunk count and duration written to "library.json", the planning pass handed
// to the scheduler queue) and the task that tells the processing controller afterwards. The
// planning pass itself runs off the main thread and is not counted.
//
// Printed as a ratio to one frame at 60 Hz (16.7 ms; goal: at most 1), and beside it the ratio
// to writing the same library bytes atomically by hand, the floor of any update that writes
// the file, the two taking turns. processor_ms is the part the main thread spent computing; the
// rest of its time it waited, mostly for the file to reach the disk. The same is measured on a slow
// disk whose every sync takes 200 ms (a laptop disk under load, a USB drive, a network home).
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/JsonCoding.hpp"

#include "FullMeetingLibrary.hpp"
#include "InterleavedRuns.hpp"
#include "Spread.hpp"
#include "support/app/RecorderHarness.hpp"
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
        model.newMeeting().setConsentConfirmed(true);
        bool started = false;
        model.recording().start([&started] { started = true; });
        if (!harness_.runUntil([&started] { return started; }) || !model.recording().isRecording()) {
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
        return source == AudioSource::microphone ? harness_.model().recording().microphoneSavedUntil()
                                                 : harness_.model().recording().meetingSavedUntil();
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

}  // namespace

int main() {
    using bench::InterleavedRuns;
    ThreeHourRecording& three = recording();
    std::chrono::duration<double> processor{};
    int chunks = 0;
    Bytes library;
    enum { chunk, write };
    const auto runs = InterleavedRuns::run(
        {{"committed chunk at three hours, 1,000 meetings",
          [&] {
              const ThreeHourRecording::Cost cost = three.nextChunk();
              processor += cost.processor;
              ++chunks;
              return cost.wall;
          }},
         // The library as it stands, so the recording never reads back an older one.
         InterleavedRuns::timedAfter(
             "atomic write of the library's bytes", [&] { library = DurableFiles::readFile(three.libraryFile()); },
             [&] { DurableFiles::replaceAtomically(three.libraryFile(), library); })},
        300, 3);
    const double perChunk = runs.medianSeconds(chunk);
    std::printf("recording_pass: main-thread time per committed chunk = %.2f ms; / one 60 Hz frame (16.7 ms) = "
                "%.2f (goal <= 0.3); processor_ms %.2f\n",
                perChunk * 1000, perChunk / frameSeconds, processor.count() * 1000 / chunks);
    runs.printRatio("recording_pass: / atomic write of the library's bytes", chunk, write);

    // On the slow disk the library's writer falls behind and folds changes together; what
    // counts is only the main thread's time per chunk meanwhile.
    ThreeHourRecording& slow = recordingOnASlowDisk();
    std::vector<double> slowChunks;
    for (int index = 0; index < 30; ++index) slowChunks.push_back(slow.nextChunk().wall.count());
    const bench::Spread slowSpread = bench::Spread::of(slowChunks);
    std::printf("recording_pass: the same with every sync taking 200 ms = %.2f ms; / one 60 Hz frame = %.2f "
                "(goal <= 1); highest %.2f ms\n",
                slowSpread.median * 1000, slowSpread.median / frameSeconds, slowSpread.highest * 1000);
    return 0;
}
