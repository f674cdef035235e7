#pragma once

#include "MeetingCore/EvidenceSummary.hpp"
#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/RecordingClock.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptDocument.hpp"

#include <optional>
#include <string>

// A meeting as text for export files (".md" or ".txt") and the clipboard, in Markdown or plain
// text. Pure functions over values the caller loaded; nothing fails: a missing or outdated
// part is replaced by a fixed German sentence. No carriage returns, no final line feed.
namespace varnelo::MeetingExport {

enum class Content {
    all,         // header, transcript and summary
    transcript,  // header and transcript
    summary,     // header and summary
};

// The header, then the "Transkript" section (unless only the summary is wanted) and the
// "Zusammenfassung" section (unless only the transcript is wanted). With everything wanted and
// no transcript or no summary, the summary section is left out. A summary counts only while it
// is current: version 1, made from exactly this transcript (fingerprint) and still backed by
// its segments; otherwise the section says it is outdated.
std::string render(const MeetingEntry& entry, bool plain, const std::optional<TranscriptDocument>& transcript,
                   const std::optional<SummaryArtifact>& summary, Content content,
                   const std::optional<RecordingClock>& recording);

// The opening block: the date line ("dd.MM.yyyy, HH:mm", German, in the recording's zone, or
// the creation time in the machine's zone without a clock), one line per custom field with a
// value that is not blank, the participants ("Nicht angegeben" without any), then the notes
// under their heading ("Keine Notizen gespeichert." when there are none). Not the title.
std::string header(const MeetingEntry& entry, bool plain, const std::optional<RecordingClock>& recording);

// "<speaker>: <text>" per segment, each made one line; the microphone's own voice is "Ich"
// while the microphone track is not diarized. With `original` the recognised texts instead
// of the corrected ones. No time stamps.
std::string transcriptText(const TranscriptDocument& document, bool original);

// The four lists under "Kurzfassung", "Entscheidungen", "Aufgaben" and "Offene Fragen"; tasks
// with who and when ("offen" when unknown). Quotes and sources are not printed.
std::string summaryText(const EvidenceSummary& summary, bool plain);

}  // namespace varnelo::MeetingExport
