// Vocatrix, the speech worker: transcribes queued windows and assigns speakers per track.
//
//   Vocatrix --protocol 1 --root <data folder> --models <models folder>
#include "MeetingCore/WorkerArguments.hpp"
#include "Vocatrix/SpeechWorker.hpp"

#include <csignal>
#include <sys/stat.h>

int main(int argc, char** argv) {
    // Everything the worker creates is private to the user.
    ::umask(077);
    // A status line written after the app closed its end of the pipe must not end the worker.
    std::signal(SIGPIPE, SIG_IGN);
    return varnelo::SpeechWorker::run(varnelo::WorkerArguments(argc, argv));
}
