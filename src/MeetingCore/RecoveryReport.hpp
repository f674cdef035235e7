#pragma once

#include "MeetingCore/AudioChunk.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace varnelo {

// What the disk holds after a crash or a stopped recording, as `DurableChunkStore::recover`
// found it. Nothing in it is stored; every call reads the disk afresh.
struct RecoveryReport {
    // Every chunk that passed all checks, of all sessions, by start time (stable: equal starts
    // keep the order in which they were found).
    std::vector<AudioChunk> chunks;
    // Hidden ".partial" folders of commits that never finished; their files were not read.
    std::vector<std::filesystem::path> incompleteDirectories;
    // One "<folder name>: <error description>" per session or chunk folder that failed a check.
    std::vector<std::string> problems;
};

}  // namespace varnelo
