#pragma once

#include "speechlib/ModelFile.hpp"
#include "speechlib/Recognizer.hpp"

#include <cstdint>
#include <map>
#include <string>

namespace varnelo::speech {

// A recognizer that answers from its model file instead of listening (`kind=asr-script`), so
// callers can be tested against exact words, times, texts and failures. Lines:
//   word=<start ms> <end ms> <text>   a word; the text is the rest of the line and may be empty
//   null-word=<start ms> <end ms>     a word without text
//   transcript=<text>                 the whole text; without this line the transcript is absent
//   no-result=1                       the recognition succeeds without a result
//   fail=<message>                    the recognition fails with this message
//   call=<n>                          the lines below describe recognition call n (from 0) of a
//                                     recognizer; the lines before the first `call` describe
//                                     every call that has no section of its own
class ScriptedRecognizer final : public Recognizer {
public:
    explicit ScriptedRecognizer(const ModelFile& file);

    std::optional<Transcription> recognize(std::span<const float> samples) override;

private:
    struct Outcome {
        Transcription transcription;
        bool noResult = false;
        std::optional<std::string> failure;
    };

    static void read(const ModelFile& file, const ModelFile::Entry& entry, Outcome& outcome);

    Outcome everyCall_;
    std::map<std::int64_t, Outcome> calls_;
    std::int64_t nextCall_ = 0;
};

}  // namespace varnelo::speech
