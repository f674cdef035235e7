// Tessivo as the user starts it, with one addition for the tests of the real program: once
// its start task has run, it records the application whose process id is the first argument
// and the default microphone, as the new-meeting screen would after the user confirmed
// consent, and prints "recording" and "committed <n>" for every count of saved chunks.
#include "Tessivo/TessivoApplication.hpp"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessivo_recording_driver <application pid>\n");
        return 2;
    }
    const auto application = static_cast<std::int32_t>(std::stol(argv[1]));
    varnelo::TessivoApplication::prepareProcess();
    QApplication qt(argc, argv);
    varnelo::TessivoApplication tessivo(qt);
    varnelo::RecorderViewModel& model = tessivo.model();

    bool started = false;
    bool recording = false;
    std::int64_t committed = 0;
    const auto report = model.observe(varnelo::RecorderChange::recording, [&] {
        if (model.recording().isRecording() && !recording) std::printf("recording\n");
        recording = model.recording().isRecording();
        if (model.recording().savedChunks() != committed) {
            committed = model.recording().savedChunks();
            std::printf("committed %lld\n", static_cast<long long>(committed));
        }
        std::fflush(stdout);
    });
    QObject::connect(&tessivo.shell(), &varnelo::AppShell::startupFinished, [&] {
        if (std::exchange(started, true)) return;
        model.sources().setSelectedApplication(application);
        model.sources().setSelectedMicrophone("");
        model.newMeeting().setConsentConfirmed(true);
        model.recording().start();
    });
    return tessivo.run();
}
