#pragma once

#include "Vocatrix/LibraryHandles.hpp"

#include <filesystem>

// Loading the speech library's models through its creation records.
namespace varnelo::LibraryRecords {

// A recognizer for the model file, created on the processor. Throws the library's text.
RecognizerHandle createRecognizer(const std::filesystem::path& modelFile);

// A diarizer for the model file, on the processor, without a speaker limit. Throws the
// library's text.
DiarizerHandle createDiarizer(const std::filesystem::path& modelFile);

}  // namespace varnelo::LibraryRecords
