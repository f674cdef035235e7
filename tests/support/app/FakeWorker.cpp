/*
 * Sets up a shell script that plays a worker program. For each expected run it writes files, named
 * by run number, that tell the script what to print and how to end. The script leaves its own
 * files behind, which the test reads back. The script numbers each start by counting the argument
 * files already present, so runs must not overlap. A held run waits on a named pipe until
 * `release` writes to it.
 */
#include "support/app/FakeWorker.hpp"

#include "MeetingCore/WorkerStatusLine.hpp"
#include "support/FileTree.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

namespace varnelo::test {
namespace {

// Counting the argument files gives the number of the run, as runs never overlap.
constexpr std::string_view script = R"(#!/bin/sh
here=$(dirname "$0")
name=$(basename "$0")
run=$(ls "$here" | grep -c "^$name\.[0-9]*\.arguments\$")
printf '%s\n' "$@" > "$here/$name.$run.arguments"
cat > /dev/null && : > "$here/$name.$run.input-ended"
[ -f "$here/$name.$run.lines" ] && cat "$here/$name.$run.lines"
if [ -p "$here/$name.$run.hold" ]; then
  read -r _ < "$here/$name.$run.hold"
  cat "$here/$name.$run.after"
fi
end=$(cat "$here/$name.$run.end" 2>/dev/null)
case "$end" in
  exit*) exit "${end#exit }" ;;
  kill) kill -KILL $$ ;;
  *) exec sleep 600 ;;
esac
)";

// Gives the word the script's case reads from the end file: "exit N" exits with N, "kill" sends
// itself SIGKILL, and any other word makes it sleep until it is killed.
std::string endWord(const FakeWorker::Run& run) {
    switch (run.end) {
        case FakeWorker::End::exit: return "exit " + std::to_string(run.exitStatus);
        case FakeWorker::End::killItself: return "kill";
        case FakeWorker::End::waitForSignal: return "wait";
    }
    // Reached only by a value outside the enum, which then waits.
    return "wait";
}

std::string statusLine(WorkerStatusLine::VersionForm form, std::string_view state,
                       std::optional<std::string_view> message) {
    WorkerStatusLine line{form, std::string(state), std::nullopt};
    if (message) line.message = std::string(*message);
    return line.encoded();
}

}  // namespace

FakeWorker::FakeWorker(std::filesystem::path folder, std::string name, const std::vector<Run>& runs)
    : folder_(std::move(folder)), name_(std::move(name)) {
    const std::filesystem::path program = folder_ / name_;
    std::ofstream(program) << script;
    // 0755 lets the started process execute the script.
    std::filesystem::permissions(program, std::filesystem::perms(0755));
    for (std::size_t index = 0; index < runs.size(); ++index) {
        const int run = static_cast<int>(index);
        std::ofstream lines(file(run, "lines"));
        // Lines are copied with no separator, so each must end in its own line feed. The file
        // exists even when a run has no lines.
        for (const std::string& line : runs[index].lines) lines << line;
        std::ofstream(file(run, "end")) << endWord(runs[index]);
        if (!runs[index].held) continue;
        std::ofstream after(file(run, "after"));
        for (const std::string& line : runs[index].linesAfterRelease) after << line;
        // A named pipe, not a file: the script's pipe test picks out held runs, and its read
        // blocks on the pipe until `release` writes a line.
        if (::mkfifo(file(run, "hold").c_str(), 0600) != 0) throw std::system_error(errno, std::generic_category(), "mkfifo");
    }
}

int FakeWorker::starts() const {
    int count = 0;
    while (std::filesystem::exists(file(count, "arguments"))) ++count;
    return count;
}

std::vector<std::string> FakeWorker::arguments(int run) const {
    std::vector<std::string> words;
    std::istringstream text(fileContent(file(run, "arguments")));
    // The script prints one argument per line, so an argument that holds a line feed comes back as
    // several words.
    for (std::string word; std::getline(text, word);) words.push_back(word);
    return words;
}

bool FakeWorker::inputEnded(int run) const {
    return std::filesystem::exists(file(run, "input-ended"));
}

void FakeWorker::release(int run) const {
    // Opening the hold blocks until the held run has opened it for reading.
    std::ofstream(file(run, "hold")) << "go\n";
}

std::string FakeWorker::speechLine(std::string_view state, std::optional<std::string_view> message) {
    return statusLine(WorkerStatusLine::VersionForm::number, state, message);
}

std::string FakeWorker::summaryLine(std::string_view state, std::optional<std::string_view> message) {
    return statusLine(WorkerStatusLine::VersionForm::text, state, message);
}

// For example, run 2 of a worker named "speech" with kind "end" is folder/speech.2.end.
std::filesystem::path FakeWorker::file(int run, std::string_view kind) const {
    return folder_ / (name_ + "." + std::to_string(run) + "." + std::string(kind));
}

}  // namespace varnelo::test
