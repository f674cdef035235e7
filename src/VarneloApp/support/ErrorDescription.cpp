#include "VarneloApp/support/ErrorDescription.hpp"

namespace varnelo {

std::string describeError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unbekannter Fehler.";
    }
}

}  // namespace varnelo
