/*
 * Tests ModelCatalog, the list of four local model files (id, file name, size and SHA-256 digest),
 * and the checks built on it. present() looks only at the directory entry and its size; verify()
 * also streams the file through SHA-256 and compares the digest. An environment variable can point
 * the catalog at a JSON file in place of the built-in list. ModelsFolder writes a real file plus a
 * catalog whose digest comes from sha256sum, so the code is checked against an independent tool.
 * ReadRecorder and FaultInjectingFileSystem stand in for the file system that verify() reads
 * through.
 */
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/ModelCatalog.hpp"
#include "MeetingCore/SpeechModel.hpp"

#include "support/ChildProcess.hpp"
#include "support/FaultInjectingFileSystem.hpp"
#include "support/Failures.hpp"
#include "support/PseudoRandomBytes.hpp"
#include "support/ScopedEnvironmentVariable.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace varnelo {
namespace {

// The read size verify() is expected to use: 4 × 1024 × 1024 bytes.
constexpr std::size_t fourMiB = 4'194'304;

// Points VARNELO_MODEL_CATALOG at a file for the lifetime of the object.
class CatalogOverride : public test::ScopedEnvironmentVariable {
public:
    explicit CatalogOverride(const std::filesystem::path& file)
        : ScopedEnvironmentVariable(ModelCatalog::overrideVariable, file.string()) {}
};

using test::pseudoRandomBytes;

// The digest as the system's own tool computes it.
std::string sha256sum(const std::filesystem::path& file) {
    // sha256sum prints the digest, then the file name; the first 64 characters are the lowercase
    // hex digest. PATH is limited to the standard system folders so that the system's own tool is
    // run.
    return test::runProgram({"sha256sum", file.string()}, {{"PATH", "/usr/bin:/bin"}}).substr(0, 64);
}

// A well-formed 64-digit digest for entries whose files these tests never create.
const std::string placeholderDigest(64, '0');

// The four entries in the order the catalog demands, as the unusable-catalog test shows; the given
// entry comes last, in the summary slot.
std::vector<LocalModel> catalogWith(const LocalModel& summary) {
    return {{"nemotron-asr", "nemotron.gguf", 10, placeholderDigest},
            {"asr", "parakeet.gguf", 10, placeholderDigest},
            {"diarization", "diarization.gguf", 10, placeholderDigest},
            summary};
}

// replaceAtomically overwrites any earlier catalog; the last step of the unusable-catalog test
// relies on this after a broken file.
void writeCatalog(const std::filesystem::path& file, const Json& json) {
    DurableFiles::replaceAtomically(file, bytesOf(writeJson(json)));
}

// A models folder with one real model file, described by a catalog file made from the digest
// that sha256sum reports.
struct ModelsFolder {
    // Writes size pseudo-random bytes as models/chat.gguf, then a catalog whose summary entry
    // names that file with its exact size and the digest sha256sum reports.
    explicit ModelsFolder(std::size_t size) : model(folder / "models" / "chat.gguf") {
        std::filesystem::create_directory(folder / "models");
        DurableFiles::writeNewFile(model, pseudoRandomBytes(size, 0x9E3779B97F4A7C15ull));
        writeCatalog(folder / "catalog.json",
                     encodeJson(catalogWith({"summary", "chat.gguf", static_cast<std::int64_t>(size), sha256sum(model)})));
    }
    std::filesystem::path directory() const { return folder / "models"; }

    // folder must stay declared before model, because members are initialised in declaration order
    // and model's initialiser builds on folder.
    test::TempDirectory folder;
    std::filesystem::path model;
};

// Records the size of every read asked for and the bytes it returned.
class ReadRecorder : public FileSystem {
public:
    // Passes the read on unchanged and records the pair (bytes asked for, bytes returned).
    std::size_t read(const FileDescriptor& file, std::span<std::uint8_t> buffer) override {
        const std::size_t got = FileSystem::read(file, buffer);
        reads.emplace_back(buffer.size(), got);
        return got;
    }
    std::vector<std::pair<std::size_t, std::size_t>> reads;
};

const std::string summaryMissing = "Modell summary fehlt oder ist unvollständig.";

// Gives the message of the notConfigured MeetingError that action throws.
std::string notConfigured(const std::function<void()>& action) {
    return test::meetingErrorOf(MeetingError::Kind::notConfigured, action);
}

}  // namespace

// With the variable unset, the built-in list is used. Lookup by id is case-sensitive. An empty
// folder has no summary file, so present() is false and verify() reports a missing model rather
// than a digest failure.
TEST(ModelCatalog, BuiltInEntriesAreThePublishedFiles) {
    ::unsetenv(ModelCatalog::overrideVariable);
    const std::vector<LocalModel> expected{
        {"nemotron-asr", "nemotron-3.5-asr-streaming-0.6b.q8_0.gguf", 742090464,
         "3fc991d3badad7277c11030a7519832cddaf2057aafed6d4b25147e953a070b1"},
        {"asr", "parakeet-tdt-0.6b-v3.q8_0.gguf", 713975456,
         "e3880d0aaaaf2c308ea2c35016b2b895c423eb3fda924c1b463d1c19b7f4d32e"},
        {"diarization", "Nemotron-3-Diarization.q8_0.gguf", 107012128,
         "08456d9e22cd9a323c0364d98375f3746d6e68507ebb705cd46438c534c7a3a1"},
        {"summary", "Qwen3-4B-Q4_K_M.gguf", 2497280256,
         "7485fe6f11af29433bc51cab58009521f205840f5b4ae3a32fa7f92e8534fdf5"},
    };
    EXPECT_EQ(ModelCatalog::models(), expected);
    EXPECT_EQ(ModelCatalog::model("diarization"), expected[2]);
    EXPECT_EQ(ModelCatalog::model("Diarization"), std::nullopt);

    const test::TempDirectory empty;
    EXPECT_FALSE(ModelCatalog::present("summary", empty.path()));
    EXPECT_EQ(notConfigured([&] { ModelCatalog::verify("summary", empty.path()); }),
              summaryMissing);
}

// The standard SHA-256 results for "abc" and for no input, written as 64 lowercase hex digits.
TEST(ModelCatalog, FingerprintIsLowerCaseHexadecimalSha256) {
    EXPECT_EQ(ModelCatalog::fingerprint(bytesOf("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ModelCatalog::fingerprint({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// For 2 × 4 MiB + 17 bytes, the expected reads return 4 MiB, 4 MiB, 17 and 0 bytes, and each one
// asks for the full 4 MiB.
TEST(ModelCatalog, VerifyAcceptsTheFileWhoseDigestSha256sumReports) {
    const ModelsFolder models(2 * fourMiB + 17);
    const CatalogOverride catalog(models.folder / "catalog.json");
    EXPECT_TRUE(ModelCatalog::present("summary", models.directory()));

    ReadRecorder files;
    EXPECT_NO_THROW(ModelCatalog::verify("summary", models.directory(), files));
    // Whole file, in file order, never more than 4 MiB at a time, until a read returns nothing.
    std::size_t total = 0;
    for (const auto& [asked, got] : files.reads) {
        EXPECT_EQ(asked, fourMiB);
        total += got;
    }
    EXPECT_EQ(total, 2 * fourMiB + 17);
    EXPECT_EQ(files.reads.back().second, 0u);
}

// verify() stops only on a read that returns nothing, so an exact multiple needs one extra read: 4
// MiB takes 2 reads, 8 MiB takes 3 and an empty file takes 1.
TEST(ModelCatalog, FilesOfExactMultiplesOfTheReadSizeAreDigestedCompletely) {
    for (const std::size_t size : {fourMiB, 2 * fourMiB, std::size_t{0}}) {
        const ModelsFolder models(size);
        const CatalogOverride catalog(models.folder / "catalog.json");
        ReadRecorder files;
        EXPECT_NO_THROW(ModelCatalog::verify("summary", models.directory(), files)) << size;
        EXPECT_EQ(files.reads.size(), size / fourMiB + 1) << size;
    }
}

// Flipping one bit at offset 4 MiB + 1 keeps the size, so present() still holds. The digest
// differs, though, and is reported as invalidData rather than notConfigured; the file is left as
// it was.
TEST(ModelCatalog, OneChangedByteFailsTheDigestAndChangesNothing) {
    const ModelsFolder models(fourMiB + 3);
    const CatalogOverride catalog(models.folder / "catalog.json");
    Bytes content = DurableFiles::readFile(models.model);
    content[fourMiB + 1] ^= 0x01;
    DurableFiles::replaceAtomically(models.model, content);

    EXPECT_TRUE(ModelCatalog::present("summary", models.directory()));
    EXPECT_EQ(test::meetingErrorOf(MeetingError::Kind::invalidData,
                                   [&] { ModelCatalog::verify("summary", models.directory()); }),
              "Die Prüfsumme von summary stimmt nicht. Modell erneut laden.");
    EXPECT_EQ(DurableFiles::readFile(models.model), content);
}

// A file one byte short and one byte over both count as missing. The injected file system records
// nothing, so the size is judged without opening or reading the file through it. The second size
// grows the already shortened file.
TEST(ModelCatalog, AFileOfTheWrongSizeIsMissingAndNeverRead) {
    const ModelsFolder models(fourMiB + 3);
    const CatalogOverride catalog(models.folder / "catalog.json");
    for (const std::uintmax_t size : {std::uintmax_t{fourMiB + 2}, std::uintmax_t{fourMiB + 4}}) {
        std::filesystem::resize_file(models.model, size);
        EXPECT_FALSE(ModelCatalog::present("summary", models.directory())) << size;
        test::FaultInjectingFileSystem files;
        EXPECT_EQ(notConfigured([&] { ModelCatalog::verify("summary", models.directory(), files); }),
                  summaryMissing)
            << size;
        EXPECT_TRUE(files.journal().empty()) << files.journal().front();
    }
}

// An id outside the catalog counts as missing, and the id appears in the message.
TEST(ModelCatalog, UnknownIdsAndLinksAreNotPresent) {
    const ModelsFolder models(100);
    const CatalogOverride catalog(models.folder / "catalog.json");
    EXPECT_FALSE(ModelCatalog::present("whisper", models.directory()));
    EXPECT_EQ(notConfigured([&] { ModelCatalog::verify("whisper", models.directory()); }),
              "Modell whisper fehlt oder ist unvollständig.");

    // The item itself is looked at: a link to a file of the right size is not the model.
    std::filesystem::rename(models.model, models.folder / "elsewhere.gguf");
    std::filesystem::create_symlink(models.folder / "elsewhere.gguf", models.model);
    EXPECT_FALSE(ModelCatalog::present("summary", models.directory()));
    EXPECT_EQ(notConfigured([&] { ModelCatalog::verify("summary", models.directory()); }),
              summaryMissing);
}

// Each step injects EIO at a later point: steps 1 to 4 fail the open and each of the three reads
// (4 MiB, 3 and 0 bytes of a 4 MiB + 3 file). The error must come out as a system_error with that
// code. At step 5 nothing is injected, verify succeeds and the loop ends.
TEST(ModelCatalog, ErrorsOfOpeningAndReadingReachTheCallerUnchanged) {
    const ModelsFolder models(fourMiB + 3);
    const CatalogOverride catalog(models.folder / "catalog.json");
    for (std::size_t step = 1;; ++step) {
        test::FaultInjectingFileSystem files(step, EIO);
        try {
            ModelCatalog::verify("summary", models.directory(), files);
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code().value(), EIO) << step;
        }
        if (!files.faultInjected()) {
            EXPECT_EQ(step, 5u) << "open and three reads";
            break;
        }
    }
}

// With the override active, the two speech models take their file names from the first two entries
// written by catalogWith.
TEST(ModelCatalog, SpeechModelsTakeTheirFileNamesFromTheCatalogInUse) {
    const ModelsFolder models(100);
    const CatalogOverride catalog(models.folder / "catalog.json");
    EXPECT_EQ(modelFilename(SpeechModel::nemotron), "nemotron.gguf");
    EXPECT_EQ(modelFilename(SpeechModel::parakeet), "parakeet.gguf");
}

// A catalog file that is set but unusable never falls back to the built-in list. models(),
// present() and verify() all throw the same notConfigured message, which starts with the variable
// and the path and ends with the reason. Entries are counted from 1. A file name must be a plain
// name, a size must not be negative and a digest must be 64 lowercase hex digits.
TEST(ModelCatalog, AnUnusableCatalogFileIsAnErrorNeverTheBuiltInList) {
    const test::TempDirectory folder;
    const auto file = folder / "catalog.json";
    const LocalModel chat{"summary", "chat.gguf", 100, std::string(64, 'a')};
    const auto withSummary = [&](LocalModel entry) { return encodeJson(catalogWith(entry)); };
    const auto withFilename = [&](const std::string& name) { return withSummary({"summary", name, 100, chat.sha256}); };
    // The expected start of every message, with the path between the quotation marks.
    const std::string prefix = "Der Modellkatalog aus VARNELO_MODEL_CATALOG („" + file.string() + "“) ist unbrauchbar: ";
    const struct {
        const char* name;
        std::optional<std::string> text;  // no value: no file at all
        std::string reason;               // the end of the message
    } cases[] = {
        {"no file", std::nullopt, "Öffnen fehlgeschlagen"},
        {"not JSON", "[{", "ist kein gültiges JSON"},
        {"an object instead of a list", R"({"summary":{}})", "ist keine Liste."},
        {"three entries", writeJson([&] {
             // Each broken form starts from a valid catalog and breaks exactly one thing, so the
             // row's reason is the only fault.
             Json json = withSummary(chat);
             json.erase(0);
             return json;
         }()),
         "Er muss genau vier Modelle enthalten."},
        {"an entry without a digest", writeJson([&] {
             Json json = withSummary(chat);
             json[3].erase("sha256");
             return json;
         }()),
         "fehlt."},
        {"ids in another order", writeJson([&] {
             Json json = withSummary(chat);
             std::swap(json[0], json[1]);
             return json;
         }()),
         "Eintrag 1: Erwartet wird das Modell „nemotron-asr“."},
        {"the chat model under another id", writeJson(withSummary({"chat", "chat.gguf", 100, chat.sha256})),
         "Eintrag 4: Erwartet wird das Modell „summary“."},
        {"a file name climbing out", writeJson(withFilename("../chat.gguf")), "Eintrag 4: Der Dateiname ist kein einfacher Name."},
        {"a file name in a sub-folder", writeJson(withFilename("sub/chat.gguf")), "Eintrag 4: Der Dateiname ist kein einfacher Name."},
        {"the folder itself", writeJson(withFilename(".")), "Eintrag 4: Der Dateiname ist kein einfacher Name."},
        {"the parent folder", writeJson(withFilename("..")), "Eintrag 4: Der Dateiname ist kein einfacher Name."},
        {"an empty file name", writeJson(withFilename("")), "Eintrag 4: Der Dateiname ist kein einfacher Name."},
        {"a negative size", writeJson(withSummary({"summary", "chat.gguf", -1, chat.sha256})), "Eintrag 4: Die Größe ist negativ."},
        {"an upper-case digest", writeJson(withSummary({"summary", "chat.gguf", 100, std::string(64, 'A')})),
         "Eintrag 4: Die Prüfsumme besteht nicht aus 64 Hexadezimalziffern (klein)."},
        {"a short digest", writeJson(withSummary({"summary", "chat.gguf", 100, std::string(63, 'a')})),
         "Eintrag 4: Die Prüfsumme besteht nicht aus 64 Hexadezimalziffern (klein)."},
    };
    const CatalogOverride catalog(file);
    for (const auto& c : cases) {
        // Removing first leaves no file at all for the first row and a fresh path for writeNewFile
        // in the others.
        std::filesystem::remove(file);
        if (c.text) DurableFiles::writeNewFile(file, bytesOf(*c.text));
        const std::string failure = notConfigured([] { ModelCatalog::models(); });
        // rfind(prefix, 0) returns 0 only when failure starts with prefix.
        EXPECT_EQ(failure.rfind(prefix, 0), 0u) << c.name << ": " << failure;
        EXPECT_NE(failure.find(c.reason), std::string::npos) << c.name << ": " << failure;
        // Every question about models fails the same way instead of answering from another list.
        EXPECT_EQ(notConfigured([] { ModelCatalog::present("summary", "/"); }), failure) << c.name;
        EXPECT_EQ(notConfigured([] { ModelCatalog::verify("summary", "/"); }), failure) << c.name;
    }
    // A valid file read after all the broken ones is accepted, so no earlier failure is kept.
    writeCatalog(file, withSummary(chat));
    EXPECT_EQ(ModelCatalog::models().back(), chat);
}

}  // namespace varnelo
