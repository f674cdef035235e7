#pragma once

#include "MeetingCore/EvidenceBullet.hpp"
#include "MeetingCore/EvidenceSummary.hpp"
#include "MeetingCore/LiveTextSearch.hpp"
#include "MeetingCore/Uuid.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// What the summary pane shows of a summary and of the hint for the next one, derived afresh
// from the loaded summary, the search and the typed hint.
class SummaryContent {
public:
    // One point as the pane lists it.
    struct Point {
        std::string text;
        // Tasks only: the owner or "Verantwortlich: offen", " · ", the due date or "Termin: offen".
        std::optional<std::string> responsibility;
        // "Quelle: „<quote>“".
        std::string source;
        // What the source button opens.
        std::vector<Uuid> sourceSegmentIDs;
    };
    // One of the four sections, in the order "Kurzfassung", "Entscheidungen", "Aufgaben",
    // "Offene Fragen".
    struct Section {
        std::string heading;
        // "Keine belegten Angaben.": the section has no point at all and no search is active.
        bool saysNothingBacked = false;
        std::vector<Point> points;
    };

    static constexpr std::string_view nothingBacked = "Keine belegten Angaben.";
    static constexpr std::string_view transcriptChanged =
        "Das Transkript wurde geändert. Bitte die Zusammenfassung neu erstellen.";
    static constexpr std::string_view instructionsChanged =
        "Die Prompt-Vorgaben wurden geändert. Die angezeigte Zusammenfassung verwendet noch die bisherigen "
        "Vorgaben. Mit „Neu zusammenfassen“ aktualisieren.";

    // The text the search looks at for a point: its text, owner, due date and quote joined by
    // single spaces (an absent owner or date as an empty text).
    static std::string searchText(const EvidenceBullet& point);
    static bool matches(const LiveTextSearch& search, const EvidenceBullet& point);

    // The sections with the points that match `query`; with search terms a section without a
    // matching point is left out, heading and all.
    static std::vector<Section> sections(const EvidenceSummary& summary, std::string_view query);

    // The notice above the summary: the transcript changed (wins), or the summary was made with
    // other prompt settings; none otherwise.
    static std::optional<std::string> notice(bool stale, bool instructionsChanged);

    // "<characters> / 1.500 Zeichen".
    static std::string hintCounter(std::string_view hint);
    // At most 1,500 characters: the hint can be sent.
    static bool hintFits(std::string_view hint);

    // "Zusammenfassen", or "Neu zusammenfassen" when a summary is loaded.
    static std::string requestLabel(bool hasSummary);
};

}  // namespace varnelo
