// chunk_committer <meetings folder> <session id> <first sequence>
// Commits the sample chunks of the session (tests/support/SampleChunks.hpp) from the given
// sequence on, one after another without pause, after printing "ready". Tests kill it with
// SIGKILL at a random moment and then check what the disk holds.
#include "MeetingCore/DurableChunkStore.hpp"
#include "support/SampleChunks.hpp"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: chunk_committer <meetings folder> <session id> <first sequence>\n");
        return 64;
    }
    const auto session = varnelo::Uuid::parse(argv[2]);
    if (!session) return 64;
    try {
        const varnelo::DurableChunkStore store(argv[1]);
        std::printf("ready\n");
        std::fflush(stdout);
        // Bounded, so a test that forgets to kill it cannot fill the disk.
        for (std::int64_t sequence = std::stoll(argv[3]), end = sequence + 1000; sequence < end; ++sequence) {
            const varnelo::AudioChunk chunk = varnelo::test::sampleChunk(*session, sequence);
            store.commit(chunk, varnelo::test::samplesOf(chunk));
        }
    } catch (const std::exception& error) {
        std::printf("failed: %s\n", error.what());
        return 1;
    }
}
