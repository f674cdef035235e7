// lock_holder <root> <purpose> [program arguments…]
// Takes the lock of <purpose> on <root>, starts the optional program as a child (fork and
// exec, as the app starts its workers), prints "holding <child pid or 0>" and waits to be
// killed. A refused lock prints the error and exits with status 2.
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/WorkerLock.hpp"

#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: lock_holder <root> <purpose> [program arguments…]\n");
        return 64;
    }
    const auto purpose = varnelo::fromStoredName<varnelo::WorkerLock::Purpose>(argv[2]);
    if (!purpose) return 64;
    try {
        const varnelo::WorkerLock lock(argv[1], *purpose);
        pid_t child = 0;
        if (argc > 3 && ::posix_spawn(&child, argv[3], nullptr, nullptr, argv + 3, environ) != 0) return 3;
        std::printf("holding %d\n", static_cast<int>(child));
        std::fflush(stdout);
        for (;;) ::pause();
    } catch (const varnelo::MeetingError& error) {
        std::printf("%s\n", error.what());
        return 2;
    }
}
