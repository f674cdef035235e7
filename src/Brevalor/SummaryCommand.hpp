#pragma once

#include "MeetingCore/Uuid.hpp"
#include "MeetingCore/WorkerArguments.hpp"

#include <filesystem>
#include <string_view>

namespace varnelo {

// What the app asks of one summary worker run, read from its command line:
//     --protocol 1 --root <data folder> --models <models folder> --session <meeting id> [--title-only]
struct SummaryCommand {
    static constexpr std::string_view protocolVersion = "1";

    Uuid sessionID;
    // With symbolic links resolved.
    std::filesystem::path root;
    // As given.
    std::filesystem::path models;
    // root/"Meetings"/<ID>, the id in its canonical upper-case text.
    std::filesystem::path meetingFolder;
    // "--title-only" anywhere on the command line.
    bool titleOnly = false;

    // Reads "--protocol", "--session", "--root" and "--models" in this order, so the first
    // problem found is the one reported: "Worker-Argument fehlt: " and the flag, or
    // "Ungültiges Summary-Protokoll." for a protocol other than "1" or a session that is no UUID.
    // Then the meeting folder, symbolic links resolved, must lie in root/"Meetings": a folder
    // that links elsewhere fails with "Ungültiger Meetingpfad.". All MeetingError invalidData.
    static SummaryCommand read(const WorkerArguments& arguments);
};

}  // namespace varnelo
