#pragma once

// What the opaque handles of the C interface are inside the library.

#include "speechlib/Diarizer.hpp"
#include "speechlib/Recognizer.hpp"
#include "speechlib/Transcription.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

struct nemo_speech_asr {
    std::int64_t id = 0;  // names the handle in the trace
    std::mutex lock;      // one recognition at a time per recognizer
    std::unique_ptr<varnelo::speech::Recognizer> engine;
};

struct nemo_speech_asr_result {
    varnelo::speech::Transcription transcription;
};

struct nemo_speech_diar {
    std::int64_t id = 0;
    std::atomic<std::int64_t> streamsOpened{0};
    std::unique_ptr<varnelo::speech::Diarizer> engine;
};

struct nemo_speech_diar_stream {
    std::int64_t diarizerId = 0;
    std::int64_t index = 0;  // in opening order within its diarizer
    mutable std::mutex lock;
    bool finished = false;
    std::unique_ptr<varnelo::speech::DiarizationStream> engine;
};
