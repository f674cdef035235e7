// Brevalor, the summary worker: writes one meeting's automatic title or its summary.
//
//   Brevalor --protocol 1 --root <data folder> --models <models folder> --session <meeting id> [--title-only]
#include "Brevalor/SummaryWorker.hpp"
#include "MeetingCore/WorkerArguments.hpp"

#include <csignal>
#include <sys/stat.h>

int main(int argc, char** argv) {
    // Everything the worker creates is private to the user.
    ::umask(077);
    // A status line written after the app closed its end of the pipe must not end the worker.
    std::signal(SIGPIPE, SIG_IGN);
    return varnelo::SummaryWorker::run(varnelo::WorkerArguments(argc, argv));
}
