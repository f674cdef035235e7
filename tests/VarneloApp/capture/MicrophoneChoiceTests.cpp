/*
 * Checks that a microphone choice writes exactly an id and a name, keeping non-ASCII text, reads
 * itself back as an equal value, and refuses objects that lack either key or hold a non-string
 * value.
 */
#include "VarneloApp/capture/MicrophoneChoice.hpp"

#include "MeetingCore/JsonCodingError.hpp"

#include <gtest/gtest.h>

namespace varnelo {
namespace {

TEST(MicrophoneChoice, ReadsBackFromAJsonObjectWithExactlyItsIdAndName) {
    const MicrophoneChoice headset{"alsa_input.usb-headset", "USB-Headset „Büro“"};
    EXPECT_EQ(writeJson(headset.toJson()), R"({"id":"alsa_input.usb-headset","name":"USB-Headset „Büro“"})");
    EXPECT_EQ(MicrophoneChoice::fromJson(parseJson(writeJson(headset.toJson()))), headset);

    for (const char* refused : {R"({"id":"a"})", R"({"name":"a"})", R"({"id":1,"name":"a"})", R"({"id":"a","name":null})"}) {
        EXPECT_THROW(MicrophoneChoice::fromJson(parseJson(refused)), JsonCodingError) << refused;
    }
}

}  // namespace
}  // namespace varnelo
