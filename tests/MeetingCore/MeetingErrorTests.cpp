#include "MeetingCore/MeetingError.hpp"

#include <gtest/gtest.h>

namespace varnelo {

TEST(MeetingError, DescriptionIsTheMessageExactly) {
    const MeetingError error = MeetingError::storage("Die Sitzung existiert bereits.");
    EXPECT_EQ(error.kind(), MeetingError::Kind::storage);
    EXPECT_STREQ(error.what(), "Die Sitzung existiert bereits.");
}

}  // namespace varnelo
