#pragma once

#include "speechlib/nemo_speech_asr_c.h"

#include <memory>

// Owners of the speech library's handles: each releases its object with the library's own call.
namespace varnelo {

template <class Handle, void (*release)(Handle*) noexcept>
struct LibraryRelease {
    void operator()(Handle* handle) const noexcept { release(handle); }
};

using RecognizerHandle = std::unique_ptr<nemo_speech_asr, LibraryRelease<nemo_speech_asr, nemo_speech_asr_destroy>>;
using DiarizerHandle = std::unique_ptr<nemo_speech_diar, LibraryRelease<nemo_speech_diar, nemo_speech_diar_destroy>>;
using DiarizationStreamHandle =
    std::unique_ptr<nemo_speech_diar_stream, LibraryRelease<nemo_speech_diar_stream, nemo_speech_diar_stream_close>>;
using RecognitionResultHandle =
    std::unique_ptr<nemo_speech_asr_result, LibraryRelease<nemo_speech_asr_result, nemo_speech_asr_result_destroy>>;

}  // namespace varnelo
