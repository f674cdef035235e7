#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo::test {

// A shell script under a worker's name that stands in for the worker program. Each start is
// one run: it notes its arguments, reads its standard input to the end and notes that, writes
// its run's lines to standard output and then exits, kills itself, or waits until it is killed.
// A held run stops after its lines until the test releases it, then writes its later lines and
// ends: the test can change the data folder while the worker runs, as a real one does.
class FakeWorker {
public:
    enum class End { exit, killItself, waitForSignal };
    struct Run {
        std::vector<std::string> lines;
        End end = End::exit;
        int exitStatus = 0;
        bool held = false;
        std::vector<std::string> linesAfterRelease = {};
    };

    // Writes the script `name` into `folder` with one entry per expected start; starts beyond
    // the list write nothing and wait.
    FakeWorker(std::filesystem::path folder, std::string name, const std::vector<Run>& runs);

    // How many times the program was started.
    int starts() const;
    // The arguments of the start `run` (counting from 0), without the program path.
    std::vector<std::string> arguments(int run) const;
    // Whether the start `run` saw the end of its standard input.
    bool inputEnded(int run) const;
    // Lets the held start `run` go on; waits until it has reached its hold.
    void release(int run) const;

    // A status line as the speech worker writes it (version as a number) and as the summary
    // worker does (version as text).
    static std::string speechLine(std::string_view state, std::optional<std::string_view> message = std::nullopt);
    static std::string summaryLine(std::string_view state, std::optional<std::string_view> message = std::nullopt);

private:
    std::filesystem::path file(int run, std::string_view kind) const;

    std::filesystem::path folder_;
    std::string name_;
};

}  // namespace varnelo::test
