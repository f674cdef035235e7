/*
 * Opens a model file and decides whether it selects the built-in engine or is a text model
 * starting with the magic, which it then parses into key=value entries. open() checks the path,
 * opens and fstats the descriptor, reads only the magic's length first, and reads the whole file
 * only when that matches. parse() walks the lines and keeps every entry but kind. Failures throw
 * SpeechLibraryError naming the quoted path and, for parse errors, the line via failAt.
 */
#include "speechlib/ModelFile.hpp"

#include "speechlib/SpeechLibraryError.hpp"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace varnelo::speech {

namespace {

// The magic includes the trailing space, so a file starting "NEMO-STANDINX" is not taken for a
// text model; the full header line is checked again in parse.
constexpr std::string_view standinMagic = "NEMO-STANDIN ";
constexpr std::string_view standinHeader = "NEMO-STANDIN 1";
// Stand-in models are small text files; anything larger is not one of ours.
constexpr off_t largestStandin = 64 * 1024 * 1024;

std::string quoted(const std::filesystem::path& path) { return "„" + path.string() + "“"; }

// ENOENT and ENOTDIR both mean the path leads to no file, and EACCES and EPERM mean no permission;
// any other errno is reported by its number.
[[noreturn]] void failOpening(const std::filesystem::path& path, int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        throw SpeechLibraryError::model("Modelldatei " + quoted(path) + " fehlt.");
    case EACCES:
    case EPERM:
        throw SpeechLibraryError::model("Modelldatei " + quoted(path) + " darf nicht gelesen werden.");
    default:
        throw SpeechLibraryError::model("Modelldatei " + quoted(path) + " kann nicht gelesen werden (Fehler " +
                                        std::to_string(error) + ").");
    }
}

// Closes the descriptor on every way out of open(), the throws included; copying is deleted so the
// descriptor is closed only once.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads up to `limit` bytes from the start; fewer only at the end of the file.
std::string readPrefix(const Descriptor& file, const std::filesystem::path& path, std::size_t limit) {
    // pread reads at explicit offsets regardless of the descriptor's position, so open()'s second
    // read starts again at byte 0. EINTR retries, a zero return ends the loop at end of file, and
    // the buffer is cut to what was read.
    std::string bytes(limit, '\0');
    std::size_t filled = 0;
    while (filled < limit) {
        const ssize_t got = ::pread(file.get(), bytes.data() + filled, limit - filled, static_cast<off_t>(filled));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            failOpening(path, errno);
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

// Lets files with CRLF line endings parse like files with LF endings.
std::string_view withoutCarriageReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

std::optional<ModelFile::Kind> kindNamed(std::string_view name) {
    if (name == "asr") return ModelFile::Kind::asr;
    if (name == "asr-script") return ModelFile::Kind::asrScript;
    if (name == "diar") return ModelFile::Kind::diar;
    if (name == "diar-script") return ModelFile::Kind::diarScript;
    return std::nullopt;
}

}  // namespace

// A null or empty path is an invalid argument rather than a model error.
ModelFile ModelFile::open(const char* path) {
    if (path == nullptr || *path == '\0') {
        throw SpeechLibraryError::invalidArgument("Der Pfad der Modelldatei fehlt.");
    }
    const std::filesystem::path location(path);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        failOpening(location, errno);
    }
    const Descriptor file(fd);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        failOpening(location, errno);
    }
    // Directories and devices are rejected here, before any read.
    if (!S_ISREG(status.st_mode)) {
        throw SpeechLibraryError::model("Modelldatei " + quoted(location) + " ist keine Datei.");
    }
    const std::string start = readPrefix(file, location, standinMagic.size());
    // A file shorter than the magic or starting with other bytes selects the built-in engine with
    // no entries.
    if (start != standinMagic) {
        return ModelFile(location, Kind::builtIn, {});
    }
    // The size limit applies only after the magic matched, so large binary model files still pass
    // as built-in.
    if (status.st_size > largestStandin) {
        throw SpeechLibraryError::model("Modelldatei " + quoted(location) + " ist für ein Stand-in-Modell zu groß.");
    }
    return parse(location, readPrefix(file, location, static_cast<std::size_t>(status.st_size)));
}

ModelFile ModelFile::parse(std::filesystem::path path, std::string_view text) {
    // kind_ is overwritten before returning; parsing never yields builtIn.
    ModelFile file(std::move(path), Kind::builtIn, {});
    std::optional<Kind> kind;
    int number = 0;
    // Every line is counted, blank and comment lines included, so messages match the file. A
    // trailing newline ends the loop without adding an empty line.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = withoutCarriageReturn(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Carries only the line number, for failures reported before a key is known.
        const Entry position{{}, {}, ++number};
        if (number == 1) {
            if (line != standinHeader) {
                file.failAt(position, "nur die Stand-in-Version „" + std::string(standinHeader) + "“ wird verstanden");
            }
            continue;
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t equals = line.find('=');
        // An equals sign at position 0 means an empty key. An empty value is allowed: "lm=" gives
        // key "lm" and value "".
        if (equals == 0 || equals == std::string_view::npos) {
            file.failAt(position, "erwartet wird „Schlüssel=Wert“");
        }
        Entry entry{std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)), number};
        // The kind line is held apart, which is why entries() never contains it.
        if (entry.key != "kind") {
            file.entries_.push_back(std::move(entry));
            continue;
        }
        // A second kind line fails at that second line.
        if (kind) {
            file.failAt(entry, "„kind“ steht mehrfach in der Datei");
        }
        kind = kindNamed(entry.value);
        if (!kind) {
            file.failAt(entry, "unbekannte Art „" + entry.value + "“");
        }
    }
    // A file that has only the header reports the missing kind at its last line number, here 1.
    if (!kind) {
        file.failAt(Entry{{}, {}, number}, "„kind=“ fehlt");
    }
    file.kind_ = *kind;
    return file;
}

// Relative paths are joined to the model file's folder: "a.bin" named in /m/x.model gives
// /m/a.bin. Absolute paths are returned as given.
std::filesystem::path ModelFile::resolve(std::string_view value) const {
    const std::filesystem::path named(value);
    return named.is_absolute() ? named : path_.parent_path() / named;
}

void ModelFile::failAt(const Entry& entry, std::string_view problem) const {
    throw SpeechLibraryError::model("Modelldatei " + quoted(path_) + ", Zeile " + std::to_string(entry.line) + ": " +
                                    std::string(problem) + ".");
}

void ModelFile::failUnknownKey(const Entry& entry) const {
    failAt(entry, "unbekannter Schlüssel „" + entry.key + "“");
}

void ModelFile::failWrongKind(std::string_view wanted) const {
    throw SpeechLibraryError::model("Modelldatei " + quoted(path_) + " ist kein " + std::string(wanted) + ".");
}

}  // namespace varnelo::speech
