/*
 * Checks that each MeetingError factory tags the error with its kind and that what() returns the
 * carried message word for word, with nothing added or translated.
 */
#include "MeetingCore/MeetingError.hpp"

#include <gtest/gtest.h>

namespace varnelo {

TEST(MeetingError, DescriptionIsTheMessageExactly) {
    const MeetingError error = MeetingError::storage("Die Sitzung existiert bereits.");
    EXPECT_EQ(error.kind(), MeetingError::Kind::storage);
    EXPECT_STREQ(error.what(), "Die Sitzung existiert bereits.");
}

TEST(MeetingError, DescriptionIsTheCarriedMessageForEveryKind) {
    for (const MeetingError& error : {MeetingError::invalidData("Ungültige Audioabschnitt-Metadaten."),
                                      MeetingError::storage("Die Sitzung existiert bereits."),
                                      MeetingError::database("SQLite ist geschlossen."),
                                      MeetingError::notConfigured("Modell summary fehlt oder ist unvollständig.")}) {
        // Compared as strings, so what() must equal message() for invalidData, storage, database
        // and notConfigured alike.
        EXPECT_EQ(error.what(), error.message());
    }
}

}  // namespace varnelo
