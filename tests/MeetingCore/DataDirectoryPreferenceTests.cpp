/*
 * Tests how a user-chosen data folder is checked, stored and read back. validate accepts an empty
 * folder or one that holds both the database file and the Meetings folder, and it reads
 * library.json when present. It refuses unreachable, relative and overlong paths. Each case
 * compares the file tree before and after, so the check must leave no file behind. select runs the
 * same check and stores the resolved path only on success, so every failure keeps the earlier
 * choice. A fault-injecting file system fails one chosen step, and its journal shows which
 * operations ran.
 */
#include "MeetingCore/DataDirectoryPreference.hpp"
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/JsonCodingError.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"

#include "support/Failures.hpp"
#include "support/FaultInjectingFileSystem.hpp"
#include "support/FileTree.hpp"
#include "support/InMemoryUserPreferences.hpp"
#include "support/ScopedEnvironmentVariable.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace varnelo {
namespace {

using test::TempDirectory;

// Expected messages, compared verbatim with what MeetingError carries.
const std::string unreachable =
    "Der gewählte Datenordner ist nicht erreichbar. Bitte das Laufwerk verbinden oder in den Einstellungen einen "
    "anderen Ordner wählen.";
const std::string notADataFolder = "Bitte einen leeren Ordner oder einen vorhandenen Tessivo-Datenordner wählen.";
const std::string codingError = "<coding error>";

void writeText(const std::filesystem::path& file, const std::string& text) {
    DurableFiles::replaceAtomically(file, bytesOf(text));
}

// The message of a MeetingError, "<coding error>" for a JSON error, or "<no failure>".
std::string outcomeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const MeetingError& error) {
        return error.message();
    } catch (const JsonCodingError&) {
        return codingError;
    }
    return test::noFailure;
}

// This is the smallest layout accepted as an existing data folder: an empty varnelo.sqlite file
// and a Meetings folder. The table shows that either one alone is refused.
void makeDataFolder(const std::filesystem::path& folder) {
    writeText(folder / "varnelo.sqlite", "");
    std::filesystem::create_directory(folder / "Meetings");
}

}  // namespace

TEST(DataDirectoryPreference, ValidationAcceptsEmptyAndExistingDataFoldersOnly) {
    // Each case prepares a fresh temporary folder and returns the path to check, which may lie
    // below it or not exist. The one hidden file in the table still leaves the folder acceptable
    // as empty, while any other file does not. Library version 1 passes, version 2 is refused, and
    // text that is not JSON surfaces as a JSON coding error.
    const struct {
        const char* name;
        std::function<std::filesystem::path(const std::filesystem::path&)> prepare;
        std::string expected;
    } cases[] = {
        {"an empty folder", [](const auto& f) { return f; }, test::noFailure},
        {"only .DS_Store", [](const auto& f) { writeText(f / ".DS_Store", "x"); return f; }, test::noFailure},
        {"an unrelated photo", [](const auto& f) { writeText(f / "urlaub.jpg", "x"); return f; }, notADataFolder},
        {"a database without meetings", [](const auto& f) { writeText(f / "varnelo.sqlite", ""); return f; },
         notADataFolder},
        {"meetings without a database", [](const auto& f) { std::filesystem::create_directory(f / "Meetings"); return f; },
         notADataFolder},
        {"a data folder without library", [](const auto& f) { makeDataFolder(f); return f; }, test::noFailure},
        {"a data folder with library version 1",
         [](const auto& f) {
             makeDataFolder(f);
             writeText(f / "library.json", R"({"version":1,"projects":[],"meetings":[]})");
             return f;
         },
         test::noFailure},
        {"a data folder with library version 2",
         [](const auto& f) {
             makeDataFolder(f);
             writeText(f / "library.json", R"({"version":2,"projects":[],"meetings":[]})");
             return f;
         },
         "Unbekannte Bibliotheksversion."},
        {"a data folder whose library is no JSON",
         [](const auto& f) {
             makeDataFolder(f);
             writeText(f / "library.json", "{");
             return f;
         },
         codingError},
        // The job database inside could not be opened by SQLite; everything else could.
        {"an empty folder with a path too long for the job database",
         [](const auto& f) {
             // Appends 100-character components while the path is no longer than
             // maximumPathLength, so it ends at least one character over the limit.
             auto deep = f;
             while (deep.native().size() <= DataDirectoryPreference::maximumPathLength) deep /= std::string(100, 'x');
             std::filesystem::create_directories(deep);
             return deep;
         },
         "Der Pfad des Datenordners ist zu lang. Bitte in den Einstellungen einen Ordner mit kürzerem Pfad wählen."},
        {"an empty folder with the longest path allowed",
         [](const auto& f) {
             auto deep = f;
             while (deep.native().size() + 101 <= DataDirectoryPreference::maximumPathLength) deep /= std::string(100, 'x');
             // The last component has maximumPathLength minus the current length minus one
             // characters. With its separator the path reaches the limit exactly: 950 + 1 + 49 =
             // 1,000.
             deep /= std::string(DataDirectoryPreference::maximumPathLength - deep.native().size() - 1, 'y');
             std::filesystem::create_directories(deep);
             // SQLite opens the job database there, write-ahead log included.
             SQLiteJobStore(deep / SQLiteJobStore::fileName).registeredChunkCount();
             // Removed and made again, so validate sees an empty folder and not the files SQLite
             // left there.
             std::filesystem::remove_all(deep);
             std::filesystem::create_directories(deep);
             return deep;
         },
         test::noFailure},
        {"a path that does not exist", [](const auto& f) { return f / "fehlt"; }, unreachable},
        {"a plain file", [](const auto& f) { writeText(f / "datei", "x"); return f / "datei"; }, unreachable},
        {"a relative path", [](const auto&) { return std::filesystem::path("Varnelo"); }, unreachable},
        {"no path", [](const auto&) { return std::filesystem::path(); }, unreachable},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const TempDirectory folder;
        const std::filesystem::path candidate = testCase.prepare(folder.path());
        // The snapshot is taken after preparing, so the comparison after validate catches the
        // write probe or anything else validation creates.
        const auto before = test::fileTree(folder.path());

        EXPECT_EQ(outcomeOf([&] { DataDirectoryPreference::validate(candidate); }), testCase.expected);
        EXPECT_EQ(test::fileTree(folder.path()), before) << "the write probe is gone again";
    }
}

// A library file beyond the cap of every result file is refused by its size before a single
// byte of it is read: a folder check must not read gigabytes from a folder the user picked.
TEST(DataDirectoryPreference, ALibraryFileOver64MiBIsRefusedUnread) {
    const TempDirectory folder;
    makeDataFolder(folder.path());
    const std::filesystem::path library = folder / "library.json";
    writeText(library, R"({"version":1,"projects":[],"meetings":[]})");
    // resize_file pads the valid JSON with zero bytes up to exactly 64 MiB (67,108,864 bytes), the
    // largest size still read. Only the fact that reading happens matters here, not the outcome.
    std::filesystem::resize_file(library, 64 * 1024 * 1024);
    test::FaultInjectingFileSystem atTheCap;
    static_cast<void>(outcomeOf([&] { DataDirectoryPreference::validate(folder.path(), atTheCap); }));
    const std::vector<std::string> read = atTheCap.operations();
    EXPECT_GT(std::count(read.begin(), read.end(), "read"), 0) << "64 MiB are still read";

    // One byte over the cap, select must refuse with the size message, journal no read and store
    // no preference.
    std::filesystem::resize_file(library, 64 * 1024 * 1024 + 1);
    test::FaultInjectingFileSystem overTheCap;
    test::InMemoryUserPreferences preferences;
    EXPECT_EQ(outcomeOf([&] { DataDirectoryPreference::select(folder.path(), preferences, overTheCap); }),
              "Ergebnisdatei ist zu groß.");
    const std::vector<std::string> operations = overTheCap.operations();
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "read"), 0);
    EXPECT_TRUE(preferences.values.empty());
}

TEST(DataDirectoryPreference, AFailingWriteProbeIsReportedAndNothingIsStored) {
    const TempDirectory folder;
    // Each run makes only the step-th file operation fail. The loop ends with the first run in
    // which no fault was hit, that is, once step passes the number of operations select performs.
    for (std::size_t step = 1;; ++step) {
        SCOPED_TRACE("failing step " + std::to_string(step));
        test::FaultInjectingFileSystem files(step);
        test::InMemoryUserPreferences preferences;
        preferences.setString(DataDirectoryPreference::key, "/vorher");
        try {
            DataDirectoryPreference::select(folder.path(), preferences, files);
        } catch (const std::system_error&) {
            EXPECT_EQ(preferences.values.at("localDataDirectory"), "/vorher");
        }
        // A run without an injected fault stored the folder, and its last operation removed the
        // probe.
        if (!files.faultInjected()) {
            EXPECT_EQ(preferences.values.at("localDataDirectory"), folder.path().string());
            EXPECT_EQ(files.operations().back(), "removeFile");
            break;
        }
        const std::vector<std::string> left = test::entryNames(folder.path());
        // operations() lists the steps in order, so index step - 1 is the one that failed. Only a
        // failed removal leaves the probe, and it is deleted here so the next run starts with an
        // empty folder.
        if (files.operations().at(step - 1) == "removeFile") {
            ASSERT_EQ(left.size(), 1u) << "a probe that cannot be deleted stays";
            EXPECT_TRUE(left[0].starts_with(".varnelo-write-check-"));
            std::filesystem::remove(folder / left[0]);
        } else {
            EXPECT_TRUE(left.empty());
        }
    }
}

TEST(DataDirectoryPreference, SelectStoresTheResolvedPathOfAValidFolderOnly) {
    const TempDirectory folder;
    std::filesystem::create_directory(folder / "Daten");
    std::filesystem::create_directory_symlink(folder / "Daten", folder / "Verknüpfung");
    writeText(folder / "Foto" , "x");
    test::InMemoryUserPreferences preferences;

    // The path passes through a directory link and ends in "." and an empty component. The stored
    // value is the real folder it leads to.
    DataDirectoryPreference::select(folder / "Verknüpfung" / "." / "", preferences);
    EXPECT_EQ(preferences.values.at("localDataDirectory"), (folder / "Daten").string());

    // The parent holds two folders and a plain file, so it is no data folder, and the refusal
    // keeps the stored path.
    EXPECT_EQ(outcomeOf([&] { DataDirectoryPreference::select(folder.path(), preferences); }), notADataFolder);
    EXPECT_EQ(preferences.values.at("localDataDirectory"), (folder / "Daten").string()) << "the choice stays";
}

TEST(DataDirectoryPreference, SelectedRootIsTheStoredPathWithoutDotComponents) {
    const struct {
        std::optional<std::string> stored;
        std::optional<std::filesystem::path> expected;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"/home/anna/Meetings", "/home/anna/Meetings"},
        {"/home/anna/./Archiv/../Meetings/", "/home/anna/Meetings"},
        {"/", "/"},
    };
    // An absent or empty value means no selection. Otherwise "." and ".." components and a
    // trailing separator are removed, and the paths need not exist.
    for (const auto& testCase : cases) {
        test::InMemoryUserPreferences preferences;
        if (testCase.stored) preferences.setString("localDataDirectory", *testCase.stored);
        EXPECT_EQ(DataDirectoryPreference::selectedRoot(preferences), testCase.expected)
            << testCase.stored.value_or("<none>");
    }
}

TEST(DataDirectoryPreference, TheDefaultFolderLiesInTheUsersDataHome) {
    {
        // An absolute XDG_DATA_HOME is used as the base. Each ScopedEnvironmentVariable restores
        // the variable when its scope ends.
        const test::ScopedEnvironmentVariable data("XDG_DATA_HOME", "/daten/anna");
        EXPECT_EQ(DataDirectoryPreference::defaultRoot(), "/daten/anna/Varnelo");
    }
    // A relative XDG_DATA_HOME is ignored, and the default falls back to .local/share under HOME,
    // as the XDG base directory rules prescribe.
    const test::ScopedEnvironmentVariable relative("XDG_DATA_HOME", "relativ");
    const test::ScopedEnvironmentVariable home("HOME", "/home/anna");
    EXPECT_EQ(DataDirectoryPreference::defaultRoot(), "/home/anna/.local/share/Varnelo");
}

}  // namespace varnelo
