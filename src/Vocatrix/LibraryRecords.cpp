/*
 * Fills the speech library's creation records and creates a recogniser or diarizer on the
 * processor, returning it in an owning handle. Each record carries its own size, and the path
 * points into a string local to the call. A failing status throws through LibraryStatus::check
 * before any handle is wrapped.
 */
#include "Vocatrix/LibraryRecords.hpp"

#include "Vocatrix/LibraryStatus.hpp"

#include <cstddef>
#include <string>

namespace varnelo::LibraryRecords {

// The library reads these records by size and offset; our layout must be the one it expects.
static_assert(sizeof(nemo_speech_device_params) == 16);
static_assert(offsetof(nemo_speech_device_params, gpu_device) == 8);
static_assert(sizeof(nemo_speech_model_source) == 24);
static_assert(offsetof(nemo_speech_model_source, path) == 8);
static_assert(sizeof(nemo_speech_asr_params) == 80);
static_assert(offsetof(nemo_speech_asr_params, device) == 8);
static_assert(offsetof(nemo_speech_asr_params, model) == 16);
static_assert(sizeof(nemo_speech_diar_params) == 56);
static_assert(offsetof(nemo_speech_diar_params, model_path) == 8);
static_assert(offsetof(nemo_speech_diar_params, gpu_device) == 16);
static_assert(offsetof(nemo_speech_diar_params, max_speakers) == 40);

namespace {

// Runs on the processor; there is no accelerator to choose.
constexpr std::int32_t processorDevice = -1;
// Passed as max_speakers to leave the number of speakers open.
constexpr std::int32_t noSpeakerLimit = -1;

}  // namespace

RecognizerHandle createRecognizer(const std::filesystem::path& modelFile) {
    // The model path must stay alive until the create call returns, because the record holds only
    // its character pointer.
    const std::string path = modelFile.string();
    nemo_speech_device_params device{};
    // Every record states its own size, which the library reads it by.
    device.size = sizeof device;
    device.gpu_device = processorDevice;
    nemo_speech_model_source model{};
    model.size = sizeof model;
    model.path = path.c_str();
    nemo_speech_asr_params params{};
    params.size = sizeof params;
    // Both sub-records live on this function's stack, so the pointers are only valid during the
    // create call.
    params.device = &device;
    params.model = &model;
    nemo_speech_asr* handle = nullptr;
    LibraryStatus::check(nemo_speech_asr_create(&params, &handle));
    return RecognizerHandle(handle);
}

DiarizerHandle createDiarizer(const std::filesystem::path& modelFile) {
    const std::string path = modelFile.string();
    nemo_speech_diar_params params{};
    params.size = sizeof params;
    params.model_path = path.c_str();
    params.gpu_device = processorDevice;
    params.max_speakers = noSpeakerLimit;
    nemo_speech_diar* handle = nullptr;
    LibraryStatus::check(nemo_speech_diar_create(&params, &handle));
    return DiarizerHandle(handle);
}

}  // namespace varnelo::LibraryRecords
