#pragma once

#include "speechlib/nemo_speech_asr_c.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Intervals are equal when their times and speakers are; the padding does not count.
inline bool operator==(const nemo_speech_diar_segment& left, const nemo_speech_diar_segment& right) {
    return left.start_time == right.start_time && left.end_time == right.end_time && left.speaker == right.speaker;
}

namespace varnelo::test {

// A record of the speech library as raw bytes, filled by offset and width exactly as the
// speech worker lays it out, without the header's struct types.
class ByteRecord {
public:
    explicit ByteRecord(std::size_t size) : words_((size + 7) / 8, 0), size_(size) {}

    template <typename Value>
    void put(std::size_t offset, Value value) {
        std::memcpy(bytes() + offset, &value, sizeof value);
    }
    template <typename Value>
    Value get(std::size_t offset) const {
        Value value;
        std::memcpy(&value, reinterpret_cast<const unsigned char*>(words_.data()) + offset, sizeof value);
        return value;
    }
    void putPointer(std::size_t offset, const void* pointer) { put(offset, reinterpret_cast<std::uintptr_t>(pointer)); }

    template <typename Record>
    Record* as() {
        return reinterpret_cast<Record*>(words_.data());
    }
    template <typename Record>
    const Record* as() const {
        return reinterpret_cast<const Record*>(words_.data());
    }
    unsigned char* bytes() { return reinterpret_cast<unsigned char*>(words_.data()); }
    std::size_t size() const { return size_; }

private:
    std::vector<std::uint64_t> words_;  // 8-byte aligned, like the worker's records
    std::size_t size_;
};

// The three blocks of a recognizer creation: 80-byte record, 16-byte first block, 24-byte
// model block.
struct RecognizerCreation {
    explicit RecognizerCreation(const std::string& modelPath);
    RecognizerCreation(const RecognizerCreation&) = delete;  // the blocks point into each other
    nemo_speech_asr_params* record() { return creation.as<nemo_speech_asr_params>(); }

    std::string path;
    ByteRecord device{16};
    ByteRecord model{24};
    ByteRecord creation{80};
};

// The 56-byte diarizer creation record.
struct DiarizerCreation {
    explicit DiarizerCreation(const std::string& modelPath);
    DiarizerCreation(const DiarizerCreation&) = delete;
    nemo_speech_diar_params* record() { return creation.as<nemo_speech_diar_params>(); }

    std::string path;
    ByteRecord creation{56};
};

// Recognition options as the worker sets them on top of the library's defaults.
struct RecognitionOptions {
    RecognitionOptions(const std::string& language, std::vector<std::string> phrases, float boost);
    RecognitionOptions(const RecognitionOptions&) = delete;
    const nemo_speech_asr_recognition_options* record() const {
        return options.as<nemo_speech_asr_recognition_options>();
    }

    std::string language;
    std::vector<std::string> phrases;
    std::vector<const char*> phrasePointers;
    ByteRecord context{32};
    ByteRecord options{72};
};

using Recognizer = std::unique_ptr<nemo_speech_asr, decltype(&nemo_speech_asr_destroy)>;
using Diarizer = std::unique_ptr<nemo_speech_diar, decltype(&nemo_speech_diar_destroy)>;
using DiarizationStream = std::unique_ptr<nemo_speech_diar_stream, decltype(&nemo_speech_diar_stream_close)>;

// Create through the byte records; throw std::runtime_error with the library's text on failure.
Recognizer createRecognizer(const std::filesystem::path& model);
Diarizer createDiarizer(const std::filesystem::path& model);
DiarizationStream openStream(nemo_speech_diar* diarizer);

// A stand-in model file: "NEMO-STANDIN 1" followed by `lines`.
std::filesystem::path writeStandinModel(const std::filesystem::path& path, const std::string& lines);

struct Word {
    std::optional<std::string> text;
    std::int32_t startMilliseconds = 0;
    std::int32_t endMilliseconds = 0;
    bool operator==(const Word&) const = default;
};

// Everything a recognition returned, read through the result calls.
struct Recognition {
    std::int32_t status = 0;
    std::string error;  // the last-error text after a failure
    bool hasResult = false;
    std::vector<Word> words;
    std::optional<std::string> transcript;
    bool operator==(const Recognition&) const = default;
};

Recognition recognize(nemo_speech_asr* recognizer, std::span<const float> samples,
                      const RecognitionOptions& options = RecognitionOptions("de-DE", {}, 2.0f));

// The intervals of a stream, read with the count query and then the array query.
std::vector<nemo_speech_diar_segment> intervalsOf(const nemo_speech_diar_stream* stream);

}  // namespace varnelo::test
