#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo::speech {

// The model file a recognizer or diarizer is created from. A file whose first line is
// "NEMO-STANDIN 1" is a stand-in model: `key=value` lines (blank lines and lines starting with
// '#' are skipped) of which `kind` says what it is. Any other readable file selects the
// built-in engine of the caller with its defaults.
class ModelFile {
public:
    enum class Kind { builtIn, asr, asrScript, diar, diarScript };

    struct Entry {
        std::string key;
        std::string value;
        int line = 0;
    };

    // Throws SpeechLibraryError (model) when the file is missing, unreadable or malformed.
    static ModelFile open(const char* path);

    Kind kind() const { return kind_; }
    // Every entry but `kind`, in file order.
    const std::vector<Entry>& entries() const { return entries_; }
    // A path named inside the file; relative ones are taken from the file's own folder.
    std::filesystem::path resolve(std::string_view value) const;

    [[noreturn]] void failAt(const Entry& entry, std::string_view problem) const;
    [[noreturn]] void failUnknownKey(const Entry& entry) const;
    [[noreturn]] void failWrongKind(std::string_view wanted) const;

private:
    ModelFile(std::filesystem::path path, Kind kind, std::vector<Entry> entries)
        : path_(std::move(path)), kind_(kind), entries_(std::move(entries)) {}

    static ModelFile parse(std::filesystem::path path, std::string_view text);

    std::filesystem::path path_;
    Kind kind_;
    std::vector<Entry> entries_;
};

}  // namespace varnelo::speech
