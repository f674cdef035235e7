/*
 * Parses the diarization script once at construction and shares it read-only with every stream it
 * opens; opening can be scripted to fail or to return no stream.
 */
#include "speechlib/ScriptedDiarizer.hpp"

#include "speechlib/ScriptedDiarizationStream.hpp"
#include "speechlib/SpeechLibraryError.hpp"

namespace varnelo::speech {

ScriptedDiarizer::ScriptedDiarizer(const ModelFile& file)
    : script_(std::make_shared<const DiarizationScript>(DiarizationScript::from(file))) {}

std::unique_ptr<DiarizationStream> ScriptedDiarizer::openStream() const {
    if (script_->openFailure) {
        throw SpeechLibraryError::engine(*script_->openFailure);
    }
    if (script_->noStream) {
        return nullptr;
    }
    return std::make_unique<ScriptedDiarizationStream>(script_);
}

}  // namespace varnelo::speech
