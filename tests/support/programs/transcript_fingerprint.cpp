// transcript_fingerprint <file>
// Reads {"segments": [...], "labels": [...]} from <file> and prints the transcript fingerprint,
// so tests can compare what two processes compute from the same files. Like the app, it takes
// its locale from the environment first.
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/SummaryArtifact.hpp"

#include <clocale>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: transcript_fingerprint <file>\n");
        return 64;
    }
    std::setlocale(LC_ALL, "");
    try {
        const varnelo::Json json = varnelo::parseJson(varnelo::DurableFiles::readFile(argv[1]));
        const varnelo::NamedTranscript transcript{
            varnelo::requireKey<std::vector<varnelo::TranscriptSegment>>(json, "segments"),
            varnelo::requireKey<std::vector<std::string>>(json, "labels")};
        std::printf("%s\n", varnelo::SummaryArtifact::fingerprint(transcript).c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
