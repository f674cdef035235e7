#pragma once

#include "speechlib/DiarizationScript.hpp"
#include "speechlib/Diarizer.hpp"

namespace varnelo::speech {

// The diarizer of a `kind=diar-script` model file (see DiarizationScript).
class ScriptedDiarizer final : public Diarizer {
public:
    explicit ScriptedDiarizer(const ModelFile& file);

    std::unique_ptr<DiarizationStream> openStream() const override;

private:
    std::shared_ptr<const DiarizationScript> script_;
};

}  // namespace varnelo::speech
