#pragma once

#include "speechlib/Recognizer.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

struct ps_decoder_s;

namespace varnelo::speech {

// The built-in recognizer: one PocketSphinx decoder with the US English model, one utterance
// per recognition. English only, no punctuation.
class PocketSphinxRecognizer final : public Recognizer {
public:
    struct ModelPaths {
        std::filesystem::path acousticModel = "/usr/share/pocketsphinx/model/en-us/en-us";
        std::filesystem::path languageModel = "/usr/share/pocketsphinx/model/en-us/en-us.lm.bin";
        std::filesystem::path dictionary = "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict";

        // The defaults, changed by the `hmm`, `lm` and `dict` lines of a `kind=asr` file.
        static ModelPaths from(const ModelFile& file);
    };

    explicit PocketSphinxRecognizer(const ModelPaths& paths);
    ~PocketSphinxRecognizer() override;

    std::optional<Transcription> recognize(std::span<const float> samples) override;

    // 16-bit samples for the decoder, with a small fixed-seed dither: pure digital silence
    // makes the decoder invent words, and a fixed seed keeps every run identical.
    static std::vector<std::int16_t> toDecoderSamples(std::span<const float> samples);

private:
    Transcription collectWords();

    struct DecoderDeleter {
        void operator()(ps_decoder_s* decoder) const;
    };
    std::unique_ptr<ps_decoder_s, DecoderDeleter> decoder_;
};

}  // namespace varnelo::speech
