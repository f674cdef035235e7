// Committing one 10-second chunk (160,000 samples) to the durable chunk store, against writing
// and syncing the same two files by hand in a fresh folder (open, write, fsync, close each,
// then fsync the folder). The store adds the WAV encoding, its checks, the partial folder's
// sync, the rename and the session folder's sync. The ways of writing take turns, chunk by
// chunk, so all meet the same disk (other programs' writes, journal commits); prints the median
// of the rounds' ratios; the commit should stay within 1.3x. Run it on the disk that matters:
// the files go to $TMPDIR.
#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/WAV.hpp"
#include "InterleavedRuns.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

constexpr std::int64_t samplesPerChunk = 160000;

std::filesystem::path workFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "varnelo-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp");
        return std::filesystem::path(pattern);
    }();
    return folder;
}

std::vector<std::int16_t> speechLikeSamples() {
    std::vector<std::int16_t> samples(samplesPerChunk);
    for (std::size_t index = 0; index < samples.size(); ++index) {
        samples[index] = static_cast<std::int16_t>((index * 7919) % 20000) - 10000;
    }
    return samples;
}

varnelo::AudioChunk chunkNumber(const varnelo::Uuid& session, std::int64_t sequence) {
    return varnelo::AudioChunk(varnelo::Uuid::random(), session, varnelo::AudioSource::microphone, sequence,
                               10.0 * static_cast<double>(sequence), samplesPerChunk, 16000);
}

void check(bool succeeded, const char* what) {
    if (!succeeded) throw std::system_error(errno, std::generic_category(), what);
}

void writeAndSync(const std::filesystem::path& file, varnelo::ByteView bytes) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    check(descriptor >= 0, "open");
    check(::write(descriptor, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "write");
    check(::fsync(descriptor) == 0, "fsync");
    ::close(descriptor);
}

void syncFolder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(descriptor >= 0 && ::fsync(descriptor) == 0, "fsync folder");
    ::close(descriptor);
}

class Writers {
public:
    Writers()
        : samples_(speechLikeSamples()),
          audio_(varnelo::WAV::encode(samples_)),
          metadata_(varnelo::toJsonText(chunkNumber(session_, 0))),
          byHandRoot_(workFolder() / ("by-hand-" + session_.text())),
          store_(workFolder() / "Meetings") {
        std::filesystem::create_directory(byHandRoot_);
        store_.createSession(varnelo::MeetingSession(session_, "Benchmark", "bench", std::nullopt, true));
    }

    // The two files written and synced, and their folder synced.
    void byHand() {
        const std::filesystem::path folder = writeFolder(std::to_string(handSequence_++));
        syncFolder(folder);
    }

    // The same, written as the store does: in a partial folder renamed into place.
    void byHandWithRename() {
        const std::string name = std::to_string(handSequence_++);
        const std::filesystem::path partial = writeFolder("." + name + ".partial");
        syncFolder(partial);
        check(::renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, (byHandRoot_ / (name + ".chunk")).c_str(),
                          RENAME_NOREPLACE) == 0,
              "rename");
        syncFolder(byHandRoot_);
    }

    void commit() { store_.commit(chunkNumber(session_, commitSequence_++), samples_); }

private:
    std::filesystem::path writeFolder(const std::string& name) {
        const std::filesystem::path folder = byHandRoot_ / name;
        check(::mkdir(folder.c_str(), 0700) == 0, "mkdir");
        writeAndSync(folder / "audio.wav", audio_);
        writeAndSync(folder / "metadata.json", varnelo::bytesOf(metadata_));
        return folder;
    }

    const varnelo::Uuid session_ = varnelo::Uuid::random();
    const std::vector<std::int16_t> samples_;
    const varnelo::Bytes audio_;
    const std::string metadata_;
    const std::filesystem::path byHandRoot_;
    const varnelo::DurableChunkStore store_;
    std::int64_t handSequence_ = 0;
    std::int64_t commitSequence_ = 0;
};

}  // namespace

int main() {
    using varnelo::bench::InterleavedRuns;
    Writers writers;
    enum { byHand, byHandWithRename, commit };
    const auto runs =
        InterleavedRuns::run({InterleavedRuns::timed("by hand, files synced", [&] { writers.byHand(); }),
                              InterleavedRuns::timed("by hand, partial folder renamed", [&] { writers.byHandWithRename(); }),
                              InterleavedRuns::timed("DurableChunkStore::commit", [&] { writers.commit(); })},
                             300, 10);
    runs.printRatio("chunk_commit: commit / by hand, files synced", commit, byHand, "<= 1.30");
    // How much of that is the store's own code rather than its rename and folder syncs.
    runs.printRatio("chunk_commit: commit / by hand, partial folder renamed", commit, byHandWithRename);
    std::filesystem::remove_all(workFolder());
    return 0;
}
