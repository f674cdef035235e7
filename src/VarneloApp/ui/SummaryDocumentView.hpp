#pragma once

#include "VarneloApp/viewmodel/ColorScheme.hpp"
#include "VarneloApp/viewmodel/SummaryContent.hpp"

#include <QTextBrowser>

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

Q_SIGNALS:
    // The source link of a point was followed.
    void sourcesRequested(const SummaryContent::Point& point);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    // Inserts `text` in `format` and marks the search's words in it.
    void insert(QTextCursor& cursor, const std::string& text, const QTextCharFormat& format);

    std::vector<SummaryContent::Section> sections_;
    std::string query_;
    // The scheme whose colours the document was drawn in.
    ColorScheme drawnIn_ = ColorScheme::light;
};

}  // namespace varnelo
