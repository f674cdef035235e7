/*
 * Assembles a meeting's export text from small string builders. `header` makes the date, field,
 * participant and notes block, `transcriptText` makes one line per segment, and `summaryText`
 * makes four bullet lists. `render` joins these under section headings chosen by the requested
 * content. The `plain` flag switches every builder between plain text and Markdown markers.
 * `isCurrent` turns any failing check into false, so a damaged summary becomes the outdated
 * sentence instead of an error.
 */
#include "MeetingCore/MeetingExport.hpp"

#include "MeetingCore/UnicodeText.hpp"

#include <algorithm>
#include <exception>
#include <string_view>
#include <vector>

namespace varnelo::MeetingExport {
namespace {

// The format given to `RecordingClock::print` for the header's date line.
constexpr std::string_view datePattern = "dd.MM.yyyy, HH:mm";

// The separator goes only between pieces; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string result;
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        if (index > 0) result += separator;
        result += pieces[index];
    }
    return result;
}

// In Markdown the colon sits inside the bold part, e.g. "**Datum:** 01.02.2024, 09:30"; plain
// gives "Datum: 01.02.2024, 09:30".
std::string labelLine(std::string_view label, std::string_view value, bool plain) {
    return plain ? std::string(label) + ": " + std::string(value)
                 : "**" + std::string(label) + ":** " + std::string(value);
}

// Without a recording clock, one is made from the creation time and the machine's current time
// zone, and its start is printed.
std::string printedDate(const MeetingEntry& entry, const std::optional<RecordingClock>& recording) {
    const RecordingClock clock =
        recording.value_or(RecordingClock{entry.createdAt, RecordingClock::currentTimeZoneIdentifier()});
    return clock.print(clock.startedAt, datePattern, RecordingClock::Locale::german);
}

// Line breaks become single spaces and the ends are trimmed, so a segment cannot break the
// one-line-per-segment layout.
std::string singleLine(std::string_view text) {
    return UnicodeText::trimmed(joined(UnicodeText::splitAtLineBreaks(text), " "));
}

// The raw text is found by segment id; the first match is used, and the corrected text is the
// fallback when no raw segment has this id.
std::string shownText(const TranscriptDocument& document, const TranscriptSegment& segment, bool original) {
    if (!original) return segment.text;
    const auto raw = std::find_if(document.rawSegments.begin(), document.rawSegments.end(),
                                  [&](const TranscriptSegment& candidate) { return candidate.id == segment.id; });
    return raw == document.rawSegments.end() ? segment.text : raw->text;
}

// "Ich" is used only for a microphone segment without a speaker id while the microphone track is
// not diarized; every other segment uses the document's label.
std::string speakerOf(const TranscriptDocument& document, const TranscriptSegment& segment) {
    const bool ownVoice =
        segment.source == AudioSource::microphone && !segment.speakerID && !document.microphoneDiarized();
    return ownVoice ? "Ich" : document.speakerLabel(segment);
}

std::string bulletText(const EvidenceBullet& bullet, bool plain, bool task) {
    // A task gets a second line indented by two spaces, e.g. "- Angebot senden\n  Verantwortlich:
    // offen · Termin: offen".
    std::string text = (plain ? "\u2022 " : "- ") + bullet.text;
    if (task) {
        text += "\n  Verantwortlich: " + bullet.owner.value_or("offen") + " \u00B7 Termin: " +
                bullet.dueDate.value_or("offen");
    }
    return text;
}

std::string list(std::string_view title, const std::vector<EvidenceBullet>& bullets, bool plain, bool tasks) {
    std::vector<std::string> printed;
    for (const EvidenceBullet& bullet : bullets) printed.push_back(bulletText(bullet, plain, tasks));
    // Bullets are separated by a blank line; an empty list prints the placeholder sentence
    // instead.
    const std::string body = bullets.empty() ? "Keine belegten Angaben." : joined(printed, "\n\n");
    return (plain ? "" : "### ") + std::string(title) + "\n\n" + body;
}

std::string section(std::string_view title, const std::string& body, bool plain) {
    const std::string heading = plain ? std::string(title) + ":" : "## " + std::string(title);
    // Each section begins with two line feeds, so appending it leaves a blank line after the
    // previous text and the result never ends with a line feed.
    return "\n\n" + heading + "\n\n" + body;
}

// The checks run in order: version, then transcript fingerprint, then validation against the
// segments. An exception from any of them counts as not current.
bool isCurrent(const SummaryArtifact& summary, const TranscriptDocument& transcript) {
    try {
        if (summary.version() != SummaryArtifact::currentVersion) return false;
        if (SummaryArtifact::fingerprint(transcript) != summary.transcriptFingerprint()) return false;
        summary.summary().validate(transcript.segments);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::string header(const MeetingEntry& entry, bool plain, const std::optional<RecordingClock>& recording) {
    std::vector<std::string> lines{labelLine("Datum", printedDate(entry, recording), plain)};
    const MeetingMetadata metadata = entry.metadata.value_or(MeetingMetadata{});
    for (const MeetingFieldValue& field : metadata.fields) {
        // Blank values are skipped; the label is the name stored in the value itself.
        if (!UnicodeText::isBlank(field.value)) lines.push_back(labelLine(field.name, field.value, plain));
    }
    const std::string participants =
        metadata.participants.empty() ? "Nicht angegeben" : joined(metadata.participants, ", ");
    lines.push_back(labelLine("Teilnehmer", participants, plain));

    // In Markdown every line ends with two spaces before the line feed, a hard break that keeps
    // the lines apart when rendered.
    std::string text = joined(lines, plain ? "\n" : "  \n");
    text += plain ? "\n\nNotizen:\n" : "\n\n## Notizen\n\n";
    // The notes are inserted as they are, line breaks included.
    text += entry.notes.empty() ? "Keine Notizen gespeichert." : entry.notes;
    return text;
}

std::string transcriptText(const TranscriptDocument& document, bool original) {
    std::vector<std::string> lines;
    for (const TranscriptSegment& segment : document.segments) {
        lines.push_back(singleLine(speakerOf(document, segment)) + ": " +
                        singleLine(shownText(document, segment, original)));
    }
    return joined(lines, "\n");
}

std::string summaryText(const EvidenceSummary& summary, bool plain) {
    return list("Kurzfassung", summary.overview, plain, false) + "\n\n" +
           list("Entscheidungen", summary.decisions, plain, false) + "\n\n" +
           list("Aufgaben", summary.tasks, plain, true) + "\n\n" +
           list("Offene Fragen", summary.openQuestions, plain, false);
}

std::string render(const MeetingEntry& entry, bool plain, const std::optional<TranscriptDocument>& transcript,
                   const std::optional<SummaryArtifact>& summary, Content content,
                   const std::optional<RecordingClock>& recording) {
    std::string text = header(entry, plain, recording);
    if (content != Content::summary) {
        // The export always shows the corrected texts. A transcript without segments yields an
        // empty body and therefore the placeholder sentence.
        std::string body = transcript ? transcriptText(*transcript, false) : "";
        if (body.empty()) body = "Noch nicht verfügbar. Es wurde keine Transkription erstellt.";
        text += section("Transkript", body, plain);
        if (content == Content::transcript) return text;
    }
    // A summary cannot be checked without its transcript, so either one missing stops here.
    if (!summary || !transcript) {
        if (content == Content::summary) text += section("Zusammenfassung", "Noch keine Zusammenfassung vorhanden.", plain);
        return text;
    }
    const std::string body = isCurrent(*summary, *transcript)
                                 ? summaryText(summary->summary(), plain)
                                 : "Zusammenfassung veraltet oder ungültig. Bitte neu erstellen.";
    return text + section("Zusammenfassung", body, plain);
}

}  // namespace varnelo::MeetingExport
