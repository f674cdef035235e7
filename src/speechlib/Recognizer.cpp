/*
 * Chooses the recognition engine for a parsed model file: PocketSphinx with default or file-given
 * paths, or a scripted recognizer. Diarization kinds are rejected.
 */
#include "speechlib/Recognizer.hpp"

#include "speechlib/ModelFile.hpp"
#include "speechlib/PocketSphinxRecognizer.hpp"
#include "speechlib/ScriptedRecognizer.hpp"

namespace varnelo::speech {

std::unique_ptr<Recognizer> Recognizer::load(const ModelFile& file) {
    switch (file.kind()) {
    case ModelFile::Kind::builtIn:
        return std::make_unique<PocketSphinxRecognizer>(PocketSphinxRecognizer::ModelPaths());
    case ModelFile::Kind::asr:
        return std::make_unique<PocketSphinxRecognizer>(PocketSphinxRecognizer::ModelPaths::from(file));
    case ModelFile::Kind::asrScript:
        return std::make_unique<ScriptedRecognizer>(file);
    case ModelFile::Kind::diar:
    case ModelFile::Kind::diarScript:
        break;
    }
    // Only the diarization kinds get here; failWrongKind throws and never returns.
    file.failWrongKind("Spracherkennungsmodell");
}

}  // namespace varnelo::speech
