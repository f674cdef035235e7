/*
 * Maps the kind of a parsed model file to a diarizer: the built-in engine with its default
 * threshold, one configured from a diar file, or a scripted one.
 */
#include "speechlib/Diarizer.hpp"

#include "speechlib/ModelFile.hpp"
#include "speechlib/ScriptedDiarizer.hpp"
#include "speechlib/VoiceDiarizer.hpp"

namespace varnelo::speech {

std::unique_ptr<Diarizer> Diarizer::load(const ModelFile& file, std::int32_t maxSpeakers) {
    switch (file.kind()) {
    case ModelFile::Kind::builtIn:
        return std::make_unique<VoiceDiarizer>(VoiceDiarizer::defaultThreshold, maxSpeakers);
    case ModelFile::Kind::diar:
        return VoiceDiarizer::from(file, maxSpeakers);
    case ModelFile::Kind::diarScript:
        return std::make_unique<ScriptedDiarizer>(file);
    case ModelFile::Kind::asr:
    case ModelFile::Kind::asrScript:
        break;
    }
    // Only the two recognition kinds get here, and failWrongKind is [[noreturn]], so nothing is
    // returned after it.
    file.failWrongKind("Diarisierungsmodell");
}

}  // namespace varnelo::speech
