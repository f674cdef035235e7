#pragma once

// Checks every persisted record's JSON form the same way: through a real file, byte for byte,
// and with every required key shown to matter.

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/TranscriptStorage.hpp"

#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace varnelo::test {

// `text` (as the writer writes it: compact, sorted keys) decodes as T, and saving the decoded
// record gives a file holding exactly `text`; reading that file gives the same record again.
template <class T>
void expectFileRoundTrip(const std::string& text) {
    SCOPED_TRACE(text);
    const TempDirectory folder;
    const auto file = folder / "record.json";
    const T record = fromJsonText<T>(text);
    TranscriptStorage::save(record, file);
    EXPECT_EQ(textOf(DurableFiles::readFile(file)), text);
    const std::optional<T> back = TranscriptStorage::readOptional<T>(file);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(toJsonText(*back), text);
}

// Taking away any key of `text` that is not in `optionalKeys`, or setting it to null, makes the
// record unreadable; taking away or nulling an optional key does not.
template <class T>
void expectRequiredKeys(const std::string& text, const std::vector<std::string>& optionalKeys = {}) {
    const Json complete = parseJson(text);
    for (const auto& [key, value] : complete.items()) {
        const bool optional = std::find(optionalKeys.begin(), optionalKeys.end(), key) != optionalKeys.end();
        Json without = complete;
        without.erase(key);
        Json nulled = complete;
        nulled[key] = nullptr;
        if (optional) {
            EXPECT_NO_THROW(decodeJson<T>(without)) << key;
            EXPECT_NO_THROW(decodeJson<T>(nulled)) << key;
        } else {
            EXPECT_THROW(decodeJson<T>(without), JsonCodingError) << key;
            EXPECT_THROW(decodeJson<T>(nulled), JsonCodingError) << key;
        }
    }
}

// `text` with the value under `key` replaced by `value`, which must make T unreadable.
template <class T>
void expectUnreadableWith(const std::string& text, const std::string& key, const Json& value) {
    Json changed = parseJson(text);
    changed[key] = value;
    EXPECT_THROW(decodeJson<T>(changed), JsonCodingError) << key << " = " << value.dump();
}

}  // namespace varnelo::test
