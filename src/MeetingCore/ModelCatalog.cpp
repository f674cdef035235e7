/*
 * Provides the list of local model files and checks them on disk. The list is the built-in
 * published one unless an environment variable names a catalog file. That file is read, decoded
 * and held to the published list's ids and order on every call. `present` compares only file
 * sizes, while `verify` also hashes the whole file with SHA-256 and compares the hex digest.
 * `fingerprint` hashes arbitrary data the same way.
 */
#include "MeetingCore/ModelCatalog.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/Sha256.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace varnelo::ModelCatalog {
namespace {

// Built once, on first use; each entry gives the id, file name, size in bytes and expected digest.
const std::vector<LocalModel>& publishedModels() {
    static const std::vector<LocalModel> list{
        {std::string(nemotronASRID), "nemotron-3.5-asr-streaming-0.6b.q8_0.gguf", 742090464,
         "3fc991d3badad7277c11030a7519832cddaf2057aafed6d4b25147e953a070b1"},
        {std::string(parakeetASRID), "parakeet-tdt-0.6b-v3.q8_0.gguf", 713975456,
         "e3880d0aaaaf2c308ea2c35016b2b895c423eb3fda924c1b463d1c19b7f4d32e"},
        {std::string(diarizationID), "Nemotron-3-Diarization.q8_0.gguf", 107012128,
         "08456d9e22cd9a323c0364d98375f3746d6e68507ebb705cd46438c534c7a3a1"},
        {std::string(summaryID), "Qwen3-4B-Q4_K_M.gguf", 2497280256,
         "7485fe6f11af29433bc51cab58009521f205840f5b4ae3a32fa7f92e8534fdf5"},
    };
    return list;
}

// A catalog file is a few hundred bytes; anything near this size is not one.
constexpr std::uint64_t catalogFileLimit = 1'048'576;

// The catalog file comes from outside: a name that climbs out of the models folder, or names
// the folder itself, must never reach a path.
bool plainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool digestText(std::string_view text) {
    // Upper-case digits are refused, since `verify` compares digests as exact strings.
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void checkEntries(const std::vector<LocalModel>& entries) {
    const std::vector<LocalModel>& published = publishedModels();
    // The count and every position must match the published list, so an override can change file
    // names, sizes and digests but never add, drop or reorder models.
    if (entries.size() != published.size()) throw MeetingError::notConfigured("Er muss genau vier Modelle enthalten.");
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const LocalModel& entry = entries[index];
        // Positions are 1-based in messages: the first entry reports "Eintrag 1: ".
        const std::string position = "Eintrag " + std::to_string(index + 1) + ": ";
        if (entry.id != published[index].id) {
            throw MeetingError::notConfigured(position + "Erwartet wird das Modell „" + published[index].id + "“.");
        }
        if (!plainFileName(entry.filename)) throw MeetingError::notConfigured(position + "Der Dateiname ist kein einfacher Name.");
        // Zero is allowed; only negative sizes are refused.
        if (entry.bytes < 0) throw MeetingError::notConfigured(position + "Die Größe ist negativ.");
        if (!digestText(entry.sha256)) {
            throw MeetingError::notConfigured(position + "Die Prüfsumme besteht nicht aus 64 Hexadezimalziffern (klein).");
        }
    }
}

std::vector<LocalModel> readCatalogFile(const std::filesystem::path& file) {
    try {
        const Bytes bytes = DurableFiles::readFile(file, catalogFileLimit, MeetingError::notConfigured("Die Datei ist zu groß."));
        std::vector<LocalModel> entries = decodeJson<std::vector<LocalModel>>(parseJson(bytes));
        checkEntries(entries);
        return entries;
    } catch (const MeetingError&) {
        throw;
    } catch (const std::exception& error) {
        throw MeetingError::notConfigured(error.what());
    }
}

const LocalModel* find(const std::vector<LocalModel>& entries, std::string_view id) {
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const LocalModel& entry) { return entry.id == id; });
    return found == entries.end() ? nullptr : &*found;
}

bool fileHasSize(const std::filesystem::path& file, std::int64_t bytes) {
    struct stat attributes {};
    // `lstat` does not follow a symbolic link, so for a link it is the link's own size that is
    // compared.
    return ::lstat(file.c_str(), &attributes) == 0 && attributes.st_size == bytes;
}

std::string digestOf(const FileDescriptor& file, FileSystem& files) {
    Sha256 digest;
    // Reads in blocks of `verifyReadBytes`, so a model of several gigabytes is hashed without
    // loading it whole.
    Bytes buffer(verifyReadBytes);
    for (;;) {
        const std::size_t got = files.read(file, buffer);
        // A read of 0 bytes marks the end of the file and finishes the digest.
        if (got == 0) return digest.finishHex();
        digest.update(ByteView(buffer).first(got));
    }
}

}  // namespace

std::vector<LocalModel> models() {
    const char* overridePath = std::getenv(overrideVariable);
    // When the variable is unset or empty, the built-in list is returned with no file access.
    if (overridePath == nullptr || *overridePath == '\0') return publishedModels();
    try {
        // The override is read afresh on every call, so edits to it take effect without a restart.
        return readCatalogFile(overridePath);
    } catch (const MeetingError& error) {
        // The wrapped message names the variable and the path so the user can find the file.
        throw MeetingError::notConfigured(std::string("Der Modellkatalog aus ") + overrideVariable + " („" +
                                          overridePath + "“) ist unbrauchbar: " + error.message());
    }
}

std::optional<LocalModel> model(std::string_view id) {
    // Returns a copy, since `entries` is local to this call.
    const std::vector<LocalModel> entries = models();
    const LocalModel* entry = find(entries, id);
    if (entry == nullptr) return std::nullopt;
    return *entry;
}

bool present(std::string_view id, const std::filesystem::path& directory) {
    const std::optional<LocalModel> entry = model(id);
    // A size match is all that is checked; an unknown id counts as absent.
    return entry && fileHasSize(directory / entry->filename, entry->bytes);
}

void verify(std::string_view id, const std::filesystem::path& directory, FileSystem& files) {
    const std::optional<LocalModel> entry = model(id);
    // Checking the size first turns an incomplete file into the missing-model error without
    // hashing it.
    if (!entry || !fileHasSize(directory / entry->filename, entry->bytes)) {
        throw MeetingError::notConfigured("Modell " + std::string(id) + " fehlt oder ist unvollständig.");
    }
    const FileDescriptor file = files.open(directory / entry->filename, O_RDONLY, 0);
    // A wrong digest is invalidData rather than notConfigured, which tells a corrupt file apart
    // from a missing one.
    if (digestOf(file, files) != entry->sha256) {
        throw MeetingError::invalidData("Die Prüfsumme von " + std::string(id) + " stimmt nicht. Modell erneut laden.");
    }
}

// The same SHA-256 hex form as the model digests.
std::string fingerprint(ByteView data) {
    return Sha256::hexDigest(data);
}

}  // namespace varnelo::ModelCatalog
