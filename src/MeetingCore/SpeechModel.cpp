/*
 * Maps each speech model to its shown name, its catalog id and its model file name; modelFilename
 * looks the id up in ModelCatalog and takes that entry's filename.
 */
#include "MeetingCore/SpeechModel.hpp"

#include "MeetingCore/ModelCatalog.hpp"

#include <stdexcept>

namespace varnelo {

std::string_view displayName(SpeechModel model) {
    switch (model) {
        case SpeechModel::nemotron: return "Nemotron 3.5 ASR";
        case SpeechModel::parakeet: return "Parakeet TDT v3";
    }
    // Reached only for a value outside the enum, since every case returns.
    throw std::logic_error("unknown speech model");
}

std::string_view catalogID(SpeechModel model) {
    switch (model) {
        case SpeechModel::nemotron: return ModelCatalog::nemotronASRID;
        case SpeechModel::parakeet: return ModelCatalog::parakeetASRID;
    }
    throw std::logic_error("unknown speech model");
}

std::string modelFilename(SpeechModel model) {
    // The catalog always holds both recognisers (a catalog file lacking one is refused).
    return ModelCatalog::model(catalogID(model)).value().filename;
}

}  // namespace varnelo
