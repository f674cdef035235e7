/*
 * Rethrows the stored failure to read its text: a standard exception's what() made well-formed
 * UTF-8, anything else the given fallback.
 */
#include "MeetingCore/FailureMessage.hpp"

#include "MeetingCore/UnicodeText.hpp"

namespace varnelo::FailureMessage {

std::string of(const std::exception_ptr& failure, std::string_view otherwise) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return UnicodeText::wellFormed(error.what());
    } catch (...) {
        return std::string(otherwise);
    }
}

}  // namespace varnelo::FailureMessage
