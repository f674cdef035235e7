#include "speechlib/LastError.hpp"

#include <string>

namespace varnelo::speech {

namespace {

thread_local std::string lastText;
thread_local const char* lastPointer = nullptr;

// Used when even storing the text fails for lack of memory.
constexpr const char* memoryFallback = "Nicht genug Arbeitsspeicher für die Sprachbibliothek.";

}  // namespace

void LastError::set(std::string_view message) noexcept {
    try {
        lastText.assign(message);
        lastPointer = lastText.c_str();
    } catch (...) {
        lastPointer = memoryFallback;
    }
}

const char* LastError::text() noexcept { return lastPointer; }

}  // namespace varnelo::speech
