#pragma once

#include "VarneloApp/viewmodel/ports/ColorScheme.hpp"
#include "VarneloApp/viewmodel/results/SummaryContent.hpp"

#include <QTextBrowser>

#include <cstddef>
#include <string>
#include <vector>

namespace varnelo {

// The four sections of a summary as one read-only document: each heading, "Keine belegten
// Angaben." for an empty section, and per point its text, the owner's line of a task and its
// source as a link that opens the cited passages. Every text goes in as plain text; the words
// of the search are marked with formats.
class SummaryDocumentView : public QTextBrowser {
    Q_OBJECT

public:
    explicit SummaryDocumentView(QWidget* parent = nullptr);

    // Draws `sections` anew with the words of `query` marked.
    void show(std::vector<SummaryContent::Section> sections, const std::string& query);
    const std::vector<SummaryContent::Section>& sections() const { return sections_; }
    // Where the marks lie: (start, length) in document positions, in document order.
    std::vector<std::pair<int, int>> marks() const;

    // The points' source links in document order, for screen readers that offer each as a link
    // of its own.
    std::size_t sourceCount() const { return sources_.size(); }
    // "Quelle: „<quote>“".
    QString sourceText(std::size_t source) const;
    // Where the link is drawn, in the viewport's coordinates.
    QRect sourceArea(std::size_t source) const;
    // Does what following the link does.
    void openSource(std::size_t source);
    // Where a document position is drawn, in the viewport's coordinates: as wide as its character.
    QRect characterArea(int position) const;

Q_SIGNALS:
    // The source link of a point was followed.
    void sourcesRequested(const SummaryContent::Point& point);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    // Inserts `text` in `format` and marks the search's words in it.
    void insert(QTextCursor& cursor, const std::string& text, const QTextCharFormat& format);
    void openPoint(std::size_t section, std::size_t point);

    // A source link: which point it belongs to and where its text lies in the document.
    struct SourceLink {
        std::size_t section;
        std::size_t point;
        int start;
        int length;
    };

    std::vector<SummaryContent::Section> sections_;
    std::string query_;
    std::vector<SourceLink> sources_;
    // The scheme whose colours the document was drawn in.
    ColorScheme drawnIn_ = ColorScheme::light;
};

}  // namespace varnelo
