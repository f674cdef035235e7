/*
 * Rethrows the stored failure only to reach its message; any exception type not derived from
 * std::exception gets the fixed sentence.
 */
#include "Vocatrix/FailureMessage.hpp"

#include "MeetingCore/UnicodeText.hpp"

namespace varnelo::FailureMessage {

std::string of(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return UnicodeText::wellFormed(error.what());
    } catch (...) {
        return "Unbekannter Fehler in der lokalen Spracherkennung.";
    }
}

}  // namespace varnelo::FailureMessage
