/*
 * Turns the worker's command-line flags into a SummaryCommand and fails before any path is used
 * when the protocol, the session or the meeting location is wrong.
 */
#include "Brevalor/SummaryCommand.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingFolder.hpp"

namespace varnelo {
namespace {

MeetingError invalidProtocol() {
    return MeetingError::invalidData("Ungültiges Summary-Protokoll.");
}

}  // namespace

SummaryCommand SummaryCommand::read(const WorkerArguments& arguments) {
    if (arguments.argument("--protocol") != protocolVersion) throw invalidProtocol();
    const auto session = Uuid::parse(arguments.argument("--session"));
    if (!session) throw invalidProtocol();
    SummaryCommand command;
    command.sessionID = *session;
    // absolute makes a relative root start from the working directory; weakly_canonical then
    // resolves links in the part that exists.
    command.root = std::filesystem::weakly_canonical(std::filesystem::absolute(arguments.argument("--root")));
    command.models = arguments.argument("--models");
    command.meetingFolder = varnelo::meetingFolder(command.root, command.sessionID);
    command.titleOnly = arguments.contains("--title-only");
    const std::string resolved = std::filesystem::weakly_canonical(command.meetingFolder).string();
    // A plain text comparison against the resolved root. The trailing "/" keeps a sibling such as
    // root/"Meetings-old" from passing as a prefix match.
    if (!resolved.starts_with((command.root / "Meetings").string() + "/")) {
        throw MeetingError::invalidData("Ungültiger Meetingpfad.");
    }
    return command;
}

}  // namespace varnelo
