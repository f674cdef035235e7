/*
 * Checks that describeError turns any caught exception into one German sentence for the user. Each
 * case throws inside describedFailureOf, which catches everything and hands
 * std::current_exception() to describeError. Filesystem errors name their one or two paths and end
 * with the system's reason for the error code. System errors keep their own German prefix or get a
 * generic one. The job store's SQLite failures become German sentences, German messages pass
 * through unchanged, and a thrown value that is not an exception gets a fixed fallback.
 */
#include "VarneloApp/support/ErrorDescription.hpp"

#include "MeetingCore/FileSystem.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace varnelo {
namespace {

// Runs the action and returns what describeError makes of whatever it throws. When nothing is
// thrown, the marker string makes a test that expected a failure show a readable wrong value
// rather than an empty one.
template <class Action>
std::string describedFailureOf(Action action) {
    try {
        action();
    } catch (...) {
        // catch (...) with current_exception lets even non-exception values such as a thrown int
        // reach describeError.
        return describeError(std::current_exception());
    }
    return "<no failure>";
}

// The reason the system gives in the user's locale.
std::string reason(int number) { return std::strerror(number); }

// Expected texts are built with reason(), so they match whatever language strerror answers in on
// the machine running the test.
TEST(ErrorDescription, FileSystemErrorsOfTheLibraryBecomeAGermanSentenceWithTheSystemsReason) {
    // std::errc::permission_denied carries the value EACCES, which is why the expectations below
    // use reason(EACCES).
    const auto permissionDenied = std::make_error_code(std::errc::permission_denied);
    EXPECT_EQ(describedFailureOf([&] {
                  // One path: the sentence names it between German quotes before the reason.
                  throw std::filesystem::filesystem_error("cannot create directories", "/daten/Meetings", permissionDenied);
              }),
              "Der Dateizugriff auf „/daten/Meetings“ ist fehlgeschlagen: " + reason(EACCES));
    EXPECT_EQ(describedFailureOf([&] {
                  // Two paths, as a rename reports them: both are named, joined by "und".
                  throw std::filesystem::filesystem_error("cannot rename", "/a", "/b", permissionDenied);
              }),
              "Der Dateizugriff auf „/a“ und „/b“ ist fehlgeschlagen: " + reason(EACCES));
    // No path: the "auf …" part is left out entirely.
    EXPECT_EQ(describedFailureOf([&] { throw std::filesystem::filesystem_error("status", permissionDenied); }),
              "Der Dateizugriff ist fehlgeschlagen: " + reason(EACCES));

    // As the library really throws it.
    const test::TempDirectory folder;
    // Renaming a source that does not exist fails with ENOENT, and the library's exception carries
    // both source and target.
    const std::string described =
        describedFailureOf([&] { std::filesystem::rename(folder / "fehlt", folder / "ziel"); });
    EXPECT_EQ(described, "Der Dateizugriff auf „" + (folder / "fehlt").string() + "“ und „" +
                             (folder / "ziel").string() + "“ ist fehlgeschlagen: " + reason(ENOENT));
}

// A std::system_error's own what-text is used as the prefix when it has one; the generic sentence
// is used only when it has none.
TEST(ErrorDescription, SystemErrorsKeepTheirGermanContextAndGetTheSystemsReason) {
    const test::TempDirectory folder;
    // The core's file calls say what they did and where, in German.
    EXPECT_EQ(describedFailureOf([&] { FileSystem::real().open(folder / "fehlt", O_RDONLY, 0); }),
              "Öffnen fehlgeschlagen: " + (folder / "fehlt").string() + ": " + reason(ENOENT));
    // An error of the C++ library itself has no context of ours.
    EXPECT_EQ(describedFailureOf([] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); }),
              "Ein Systemaufruf ist fehlgeschlagen: " + reason(EAGAIN));
    // With a what-argument, that German text is the prefix, followed by ": " and the reason for
    // ENOSPC.
    EXPECT_EQ(describedFailureOf([] { throw std::system_error(ENOSPC, std::system_category(), "Schreiben fehlgeschlagen"); }),
              "Schreiben fehlgeschlagen: " + reason(ENOSPC));
}

// SQLite's English error texts from SQLiteJobStore are mapped to German sentences, while the
// store's own German messages are kept.
TEST(ErrorDescription, TheJobDatabasesEnglishTextsAreSaidInGerman) {
    const test::TempDirectory folder;
    // Beyond SQLite's 512 bytes for a path the file exists but cannot be opened.
    const auto deep = folder / std::string(200, 'a') / std::string(200, 'b') / std::string(200, 'c');
    // Three components of 200 characters push the path past 600 bytes, and the directories are
    // created so only the path's length can make the open fail.
    std::filesystem::create_directories(deep);
    { std::ofstream(folder / "kaputt.sqlite") << std::string(4096, 'x'); }
    struct Case {
        std::filesystem::path file;
        std::string described;
    };
    // Each case pairs a database file with the sentence expected when constructing a store on it
    // throws.
    for (const Case& c : {Case{deep / "jobs.sqlite", "Die Datenbankdatei kann nicht geöffnet werden."},
                          Case{folder / "kaputt.sqlite", "Die Datenbankdatei ist beschädigt oder keine Datenbank."}}) {
        // Constructing the store is the failing action; streaming c.file names the failing case in
        // the test output.
        EXPECT_EQ(describedFailureOf([&] { SQLiteJobStore store(c.file); }), c.described) << c.file;
    }
    // The store's own German texts stay.
    EXPECT_EQ(describedFailureOf([] { throw MeetingError::database("SQLite ist geschlossen."); }), "SQLite ist geschlossen.");
}

// A text that is already German, from MeetingError, JsonCodingError or a plain runtime_error, is
// returned exactly as its what() reads.
TEST(ErrorDescription, GermanMessagesStayAsTheyAre) {
    EXPECT_EQ(describedFailureOf([] { throw MeetingError::storage("Bibliothek nicht verfügbar."); }),
              "Bibliothek nicht verfügbar.");
    const JsonCodingError coding = JsonCodingError::reading("fehlt.").atKey("title");
    EXPECT_EQ(describedFailureOf([&] { throw coding; }), coding.what());
    EXPECT_EQ(describedFailureOf([] { throw std::runtime_error("Die Audioquelle antwortet nicht."); }),
              "Die Audioquelle antwortet nicht.");
    // A thrown int carries no message, so the fixed fallback sentence is expected.
    EXPECT_EQ(describedFailureOf([] { throw 42; }), "Unbekannter Fehler.");
}

}  // namespace
}  // namespace varnelo
