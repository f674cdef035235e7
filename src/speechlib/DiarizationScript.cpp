/*
 * Reads a scripted diarizer's file line by line into a `DiarizationScript`. Each key fills one
 * field, and a repeated key overwrites the earlier value; `segment` lines append instead.
 */
#include "speechlib/DiarizationScript.hpp"

#include "speechlib/EntryFields.hpp"
#include "speechlib/ModelFile.hpp"

namespace varnelo::speech {

namespace {

void readLine(const ModelFile& file, const ModelFile::Entry& entry, DiarizationScript& script) {
    EntryFields fields(file, entry);
    if (entry.key == "segment") {
        SpeakerInterval interval;
        interval.startSeconds = fields.number("der Beginn in Sekunden");
        interval.endSeconds = fields.number("das Ende in Sekunden");
        // The speaker is read with `smallInteger`, while `report-count` below uses `integer`.
        interval.speaker = fields.smallInteger("der Sprecher");
        script.intervals.push_back(interval);
    } else if (entry.key == "report-count") {
        script.reportedCount = fields.integer("die Anzahl");
    } else if (entry.key == "fail-push-after") {
        script.pushFailureAfterSeconds = fields.number("die Sekunden");
    } else if (entry.key == "no-stream") {
        // Any value other than exactly "1" is reported through `failAt`.
        if (entry.value != "1") {
            file.failAt(entry, "„no-stream“ kennt nur den Wert 1");
        }
        script.noStream = true;
        return;
    } else {
        // For these keys the whole value is the message text, so they return without the
        // `fields.end()` check that the numeric keys get.
        std::optional<std::string>* message = entry.key == "fail-open"       ? &script.openFailure
                                              : entry.key == "fail-push"     ? &script.pushFailure
                                              : entry.key == "fail-finish"   ? &script.finishFailure
                                              : entry.key == "fail-segments" ? &script.queryFailure
                                                                             : nullptr;
        if (message == nullptr) {
            file.failUnknownKey(entry);
        }
        *message = entry.value;
        return;
    }
    // Only the numeric keys reach this check.
    fields.end();
}

}  // namespace

// Entries are read in file order into a default script, so a key that is absent keeps its default:
// no stream failure, and a push failure point of 0 seconds.
DiarizationScript DiarizationScript::from(const ModelFile& file) {
    DiarizationScript script;
    for (const ModelFile::Entry& entry : file.entries()) {
        readLine(file, entry, script);
    }
    return script;
}

}  // namespace varnelo::speech
