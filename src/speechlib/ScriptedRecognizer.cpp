/*
 * Builds scripted outcomes from the model file's entries at construction, then answers each
 * recognize call from them in call order, ignoring the samples. Entries before the first call line
 * fill the default outcome; each call line opens a numbered section that the entries after it
 * fill.
 */
#include "speechlib/ScriptedRecognizer.hpp"

#include "speechlib/EntryFields.hpp"
#include "speechlib/ModelFile.hpp"
#include "speechlib/SpeechLibraryError.hpp"

namespace varnelo::speech {

ScriptedRecognizer::ScriptedRecognizer(const ModelFile& file) {
    // Points at the outcome that non-call entries currently fill.
    Outcome* current = &everyCall_;
    for (const ModelFile::Entry& entry : file.entries()) {
        if (entry.key != "call") {
            read(file, entry, *current);
            continue;
        }
        EntryFields fields(file, entry);
        const std::int64_t call = fields.integer("die Nummer des Aufrufs");
        fields.end();
        if (call < 0) {
            file.failAt(entry, "„call“ zählt ab 0");
        }
        // try_emplace leaves an existing section untouched, so a repeated call number is reported
        // rather than overwritten.
        const auto [section, added] = calls_.try_emplace(call);
        if (!added) {
            file.failAt(entry, "Aufruf " + std::to_string(call) + " ist schon beschrieben");
        }
        current = &section->second;
    }
}

void ScriptedRecognizer::read(const ModelFile& file, const ModelFile::Entry& entry, Outcome& outcome) {
    EntryFields fields(file, entry);
    // Both share the two time fields; "word=0 500" yields an empty text, "null-word=0 500" an
    // absent one.
    if (entry.key == "word" || entry.key == "null-word") {
        RecognizedWord word;
        word.startMilliseconds = fields.smallInteger("der Beginn in Millisekunden");
        word.endMilliseconds = fields.smallInteger("das Ende in Millisekunden");
        if (entry.key == "word") {
            word.text = std::string(fields.rest());
        }
        fields.end();
        outcome.transcription.words.push_back(std::move(word));
    } else if (entry.key == "transcript") {
        outcome.transcription.transcript = entry.value;
    } else if (entry.key == "no-result") {
        if (entry.value != "1") {
            file.failAt(entry, "„no-result“ kennt nur den Wert 1");
        }
        outcome.noResult = true;
    } else if (entry.key == "fail") {
        outcome.failure = entry.value;
    } else {
        file.failUnknownKey(entry);
    }
}

std::optional<Transcription> ScriptedRecognizer::recognize(std::span<const float>) {
    // The counter advances on every call, failing ones included; a call number without a section
    // of its own uses the default outcome.
    const auto section = calls_.find(nextCall_++);
    const Outcome& outcome = section == calls_.end() ? everyCall_ : section->second;
    // A failure wins over no-result, and no-result wins over the words and the transcript.
    if (outcome.failure) {
        throw SpeechLibraryError::engine(*outcome.failure);
    }
    if (outcome.noResult) {
        return std::nullopt;
    }
    return outcome.transcription;
}

}  // namespace varnelo::speech
