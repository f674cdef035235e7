#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// A worker's command line as the app passes it: flags and their values as separate words.
// Unknown words are ignored, a repeated flag counts at its first occurrence only, and a value
// is taken as it stands, even when it starts with two hyphens.
class WorkerArguments {
public:
    // All words, the program path first.
    explicit WorkerArguments(std::vector<std::string> words) : words_(std::move(words)) {}
    WorkerArguments(int count, const char* const* words) : words_(words, words + count) {}

    // The word after the first word equal to `flag` (the program path is searched too).
    // Throws MeetingError invalidData "Worker-Argument fehlt: " + flag when no word equals it
    // or that word is the last.
    std::string argument(std::string_view flag) const;
    // Whether any word equals `flag` (a flag without a value).
    bool contains(std::string_view flag) const;

private:
    std::vector<std::string> words_;
};

}  // namespace varnelo
