#pragma once

#include "speechlib/LastError.hpp"
#include "speechlib/SpeechLibraryError.hpp"

#include <exception>
#include <new>
#include <string>

namespace varnelo::speech {

// Every C entry point runs its body through one of these: no exception leaves the library,
// and every failure becomes a status and the thread's last-error text.
class CallGuard {
public:
    template <typename Body>
    static std::int32_t status(Body&& body) noexcept {
        try {
            body();
            return NEMO_SPEECH_OK;
        } catch (...) {
            return fail();
        }
    }

    // For calls that answer with a value: `fallback` when the body fails.
    template <typename Value, typename Body>
    static Value value(Value fallback, Body&& body) noexcept {
        try {
            return body();
        } catch (...) {
            fail();
            return fallback;
        }
    }

private:
    // Turns the exception being handled into a status and the last-error text.
    static std::int32_t fail() noexcept {
        try {
            throw;
        } catch (const SpeechLibraryError& error) {
            LastError::set(error.message());
            return error.status();
        } catch (const std::bad_alloc&) {
            LastError::set("Nicht genug Arbeitsspeicher für die Sprachbibliothek.");
            return NEMO_SPEECH_ERROR_OUT_OF_MEMORY;
        } catch (const std::exception& error) {
            failInternally(error.what());
        } catch (...) {
            failInternally(nullptr);
        }
        return NEMO_SPEECH_ERROR_INTERNAL;
    }

    static void failInternally(const char* detail) noexcept {
        constexpr const char* plain = "Interner Fehler der Sprachbibliothek.";
        try {
            LastError::set(detail == nullptr ? std::string(plain)
                                             : std::string("Interner Fehler der Sprachbibliothek: ") + detail);
        } catch (...) {
            LastError::set(plain);
        }
    }
};

}  // namespace varnelo::speech
