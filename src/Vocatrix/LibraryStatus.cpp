/*
 * Turns a failing status of the speech library into a thrown MeetingError carrying the library's
 * last error text as UTF-8.
 */
#include "Vocatrix/LibraryStatus.hpp"

#include "MeetingCore/UnicodeText.hpp"
#include "speechlib/nemo_speech_asr_c.h"

namespace varnelo::LibraryStatus {

MeetingError lastError() {
    const char* text = nemo_speech_asr_last_error();
    // A null or empty text is replaced by a sentence of our own.
    if (text == nullptr || *text == '\0') {
        return MeetingError::invalidData("Die Sprachbibliothek hat einen Fehler ohne Beschreibung gemeldet.");
    }
    return MeetingError::invalidData(UnicodeText::wellFormed(text));
}

void check(std::int32_t status) {
    if (status != NEMO_SPEECH_OK) throw lastError();
}

}  // namespace varnelo::LibraryStatus
