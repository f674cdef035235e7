#include "VarneloApp/support/ErrorDescription.hpp"

#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace varnelo {

namespace {

// The system's reason in the user's locale. Error numbers of the kernel and the C library get
// strerror's text (GNU strerror_r is thread-safe and follows LC_MESSAGES); other categories
// only have their own English message.
std::string reasonOf(const std::error_code& code) {
    if (code.category() != std::generic_category() && code.category() != std::system_category()) {
        return code.message();
    }
    char buffer[256];
    return ::strerror_r(code.value(), buffer, sizeof buffer);
}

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
    return sentence + " ist fehlgeschlagen: " + reasonOf(error.code());
}

std::string describeSystemError(const std::system_error& error) {
    std::string context = contextOf(error);
    if (context.empty()) context = "Ein Systemaufruf ist fehlgeschlagen";
    return context + ": " + reasonOf(error.code());
}

}  // namespace

std::string describeError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::filesystem::filesystem_error& failure) {
        return describeFileSystemError(failure);
    } catch (const std::system_error& failure) {
        return describeSystemError(failure);
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
        return "Unbekannter Fehler.";
    }
}

}  // namespace varnelo
