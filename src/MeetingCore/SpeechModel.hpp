#pragma once

#include "MeetingCore/JsonCoding.hpp"

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace varnelo {

// The two speech recognisers a meeting can be transcribed with. Stored by name ("nemotron",
// "parakeet"); `allCases<SpeechModel>()` is the order in which the settings offer them and
// `fromStoredName<SpeechModel>` reads a stored name (no value for an unknown one).
enum class SpeechModel { nemotron, parakeet };

template <>
struct StoredNames<SpeechModel> {
    static constexpr std::array entries{std::pair{SpeechModel::nemotron, std::string_view("nemotron")},
                                        std::pair{SpeechModel::parakeet, std::string_view("parakeet")}};
};

// The name the app shows: "Nemotron 3.5 ASR", "Parakeet TDT v3".
std::string_view displayName(SpeechModel model);
// The model's id in the ModelCatalog: "nemotron-asr", "asr".
std::string_view catalogID(SpeechModel model);
// The file name of the model's catalog entry (inside the models folder).
std::string modelFilename(SpeechModel model);

}  // namespace varnelo
