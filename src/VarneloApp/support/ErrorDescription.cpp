#include "VarneloApp/support/ErrorDescription.hpp"

#include "MeetingCore/MeetingError.hpp"

#include <array>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>
#include <system_error>

namespace varnelo {

namespace {

// The context the thrower gave a system_error: its description without the library's
// ": <message>" suffix.
std::string contextOf(const std::system_error& error) {
    std::string_view text = error.what();
    const std::string message = error.code().message();
    if (text.ends_with(message)) text.remove_suffix(message.size());
    if (text.ends_with(": ")) text.remove_suffix(2);
    return std::string(text);
}

std::string quoted(const std::filesystem::path& path) { return "„" + path.string() + "“"; }

std::string describeFileSystemError(const std::filesystem::filesystem_error& error) {
    std::string sentence = "Der Dateizugriff";
    if (!error.path1().empty()) sentence += " auf " + quoted(error.path1());
    if (!error.path2().empty()) sentence += " und " + quoted(error.path2());
    return sentence + " ist fehlgeschlagen: " + systemReason(error.code());
}

// The job database passes SQLite's own error texts on unchanged; these are the English texts of
// its result codes that reach a user (opening, a full disk, damage), said in German.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> databaseTexts{{
    {"unable to open database file", "Die Datenbankdatei kann nicht geöffnet werden."},
    {"file is not a database", "Die Datenbankdatei ist beschädigt oder keine Datenbank."},
    {"database disk image is malformed", "Die Datenbankdatei ist beschädigt."},
    {"attempt to write a readonly database", "Die Datenbankdatei ist schreibgeschützt."},
    {"database or disk is full", "Der Datenträger der Datenbank ist voll."},
    {"disk I/O error", "Beim Lesen oder Schreiben der Datenbankdatei ist ein Ein-/Ausgabefehler aufgetreten."},
    {"database is locked", "Die Datenbank ist von einem anderen Vorgang gesperrt."},
    {"access permission denied", "Der Zugriff auf die Datenbankdatei wurde verweigert."},
    {"out of memory", "Für die Datenbank reicht der Arbeitsspeicher nicht."},
}};

std::string describeMeetingError(const MeetingError& error) {
    if (error.kind() == MeetingError::Kind::database) {
        for (const auto& [english, german] : databaseTexts) {
            if (error.message() == english) return std::string(german);
        }
    }
    return error.message();
}

std::string describeSystemError(const std::system_error& error) {
    std::string context = contextOf(error);
    if (context.empty()) context = "Ein Systemaufruf ist fehlgeschlagen";
    return context + ": " + systemReason(error.code());
}

}  // namespace

// Error numbers of the kernel and the C library get strerror's text (GNU strerror_r is
// thread-safe and follows LC_MESSAGES); other categories only have their own English message.
std::string systemReason(const std::error_code& code) {
    if (code.category() != std::generic_category() && code.category() != std::system_category()) {
        return code.message();
    }
    char buffer[256];
    return ::strerror_r(code.value(), buffer, sizeof buffer);
}

std::string describeError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::filesystem::filesystem_error& failure) {
        return describeFileSystemError(failure);
    } catch (const std::system_error& failure) {
        return describeSystemError(failure);
    } catch (const MeetingError& failure) {
        return describeMeetingError(failure);
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "Unbekannter Fehler.";
    }
}

}  // namespace varnelo
