#pragma once

#include <filesystem>
#include <string>

namespace varnelo::test {

// Replaces a chunk's audio file by a named pipe: a worker reading it waits in its job until the
// test lets it go on (or kills it), so the moment of a kill never depends on timing.
class StalledAudio {
public:
    explicit StalledAudio(const std::filesystem::path& chunkFolder);
    // Puts the real file back; a worker waiting on the pipe goes on with its content.
    void release();
    // Puts the real file back without anyone reading the pipe.
    void restore();

private:
    std::filesystem::path file_;
    std::string content_;
};

}  // namespace varnelo::test
