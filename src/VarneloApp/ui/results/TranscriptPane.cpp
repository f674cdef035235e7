/*
 * Builds the transcript tab and redraws its parts when the results or the display preferences
 * report a change. shown_ holds the presentation on screen. The block list and legend are rebuilt
 * only when the results hand out a different presentation or the timestamp mode changes; colours,
 * the clock hint and button states are reapplied on every render. Clicks go back into the results'
 * edits or the preferences, and the observers then bring the widgets in line. Without document
 * text the content hides and an empty state takes its place.
 */
#include "VarneloApp/ui/results/TranscriptPane.hpp"

#include "VarneloApp/ui/results/AdaptiveGridLayout.hpp"
#include "VarneloApp/ui/parts/AppButtonStyle.hpp"
#include "VarneloApp/ui/parts/MeetingDivider.hpp"
#include "VarneloApp/ui/parts/MeetingEmptyState.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/SpeakerColour.hpp"
#include "VarneloApp/ui/results/SpeakerHelpPopover.hpp"
#include "VarneloApp/ui/parts/SymbolButton.hpp"
#include "VarneloApp/ui/parts/SymbolImage.hpp"
#include "VarneloApp/ui/parts/ThemedLabel.hpp"
#include "VarneloApp/ui/results/TranscriptBlockList.hpp"
#include "VarneloApp/ui/results/TranscriptSpeakerBadge.hpp"
#include "VarneloApp/viewmodel/results/TranscriptAppearance.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnelo {
namespace {

// The legend's columns: each at least 150 wide, 8 apart, rows 8 apart.
const AdaptiveGrid legendGrid(150, 8, 8);

QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

TranscriptPane::TranscriptPane(MeetingResults& results, TranscriptAppearance& preferences, QWidget* parent)
    : QWidget(parent), results_(results), preferences_(preferences), mode_(preferences.timestampMode()),
      personal_(preferences.personalColor()), highlight_(preferences.highlightSpeakers()) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    content_ = new QWidget(this);
    outer->addWidget(content_, 1);
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(MeetingTheme::label(QStringLiteral("Sprecher"), MeetingTheme::TextStyle::headline, content_,
                                          QFont::DemiBold));
    help_ = new SymbolButton(Symbol::info, QStringLiteral("Über die Sprecherzuordnung"), content_,
                             MeetingTheme::Colour::secondary);
    helpPopover_ = new SpeakerHelpPopover(help_);
    header->addWidget(help_);
    header->addStretch(1);
    nameSpeakers_ = new QPushButton(QStringLiteral("Sprecher benennen"), content_);
    AppButtonStyle::apply(nameSpeakers_, AppButtonStyle::Look::transcriptAction);
    header->addWidget(nameSpeakers_);
    layout->addLayout(header);

    auto* legendRow = new QHBoxLayout;
    legendRow->setSpacing(16);
    legendArea_ = new QWidget(content_);
    // The grid layout becomes legendArea_'s layout, which renderTranscript later reaches through
    // layout() to add badges.
    new AdaptiveGridLayout(legendArea_, legendGrid);
    legendRow->addWidget(legendArea_, 1, Qt::AlignTop);
    colours_ = new QPushButton(QStringLiteral("Sprecherfarben"), content_);
    colours_->setIconSize(QSize(15, 15));
    // Its checked state is set again from highlight_ by renderColours after the preference is
    // saved.
    colours_->setCheckable(true);
    colours_->setToolTip(QStringLiteral("Textblöcke je Sprecher farbig hinterlegen"));
    AppButtonStyle::apply(colours_, AppButtonStyle::Look::transcriptAction);
    paintColoursSymbol();
    legendRow->addWidget(colours_, 0, Qt::AlignTop);
    layout->addLayout(legendRow);

    clockHint_ = new ThemedLabel(MeetingTheme::TextStyle::callout, MeetingTheme::Colour::secondary, content_);
    clockHint_->setText(QString::fromUtf8(MeetingResults::clockHint.data(), MeetingResults::clockHint.size()));
    clockHint_->setWordWrap(true);
    layout->addWidget(clockHint_);
    layout->addWidget(new MeetingDivider(content_));
    noResults_ = new ThemedLabel(MeetingTheme::TextStyle::callout, MeetingTheme::Colour::secondary, content_);
    noResults_->setWordWrap(true);
    noResults_->setContentsMargins(0, 12, 0, 12);
    layout->addWidget(noResults_);
    blocks_ = new TranscriptBlockList(content_);
    layout->addWidget(blocks_, 1);

    connect(help_, &QToolButton::clicked, this,
            [this] { results_.edits().setShowSpeakerHelp(!results_.edits().showSpeakerHelp()); });
    // A popover closed on its own clears the flag, so the next click opens it again.
    connect(helpPopover_, &SpeakerHelpPopover::closed, this, [this] { results_.edits().setShowSpeakerHelp(false); });
    connect(nameSpeakers_, &QPushButton::clicked, this, [this] { results_.edits().setShowSpeakers(true); });
    // Toggles the saved preference from the cached highlight_, not from the button's own checked
    // state.
    connect(colours_, &QPushButton::clicked, this, [this] { preferences_.setHighlightSpeakers(!highlight_); });
    connect(blocks_, &TranscriptBlockList::correctionRequested, this, [this](std::size_t block) {
        // An index outside the current transcript's blocks is ignored.
        if (results_.transcript() && block < results_.transcript()->blocks().size()) {
            results_.edits().setEditing(results_.transcript()->blocks()[block]);
        }
    });

    observers_.push_back(preferences_.observe([this] { preferencesChanged(); }));
    using Change = MeetingResults::Change;
    observers_.push_back(results.observe(Change::content, [this] { render(); }));
    observers_.push_back(results.observe(Change::search, [this] { renderSearch(); }));
    observers_.push_back(results.observe(Change::status, [this] { renderStatus(); }));
    observers_.push_back(results.observe(Change::sheets, [this] {
        // Shows only when the flag is set and the popover hidden, and hides only in the opposite
        // case, so repeated sheet changes leave it as it is.
        if (results_.edits().showSpeakerHelp() && !helpPopover_->isVisible()) helpPopover_->showBelow(help_);
        if (!results_.edits().showSpeakerHelp() && helpPopover_->isVisible()) helpPopover_->hide();
    }));
    render();
}

void TranscriptPane::changeEvent(QEvent* event) {
    // The palette symbol takes its colour from the palette, so it is repainted when the palette
    // changes.
    if (event->type() == QEvent::PaletteChange) paintColoursSymbol();
    QWidget::changeEvent(event);
}

void TranscriptPane::paintColoursSymbol() {
    colours_->setIcon(SymbolImage::icon(Symbol::paintpalette, MeetingTheme::colour(MeetingTheme::Colour::label, this)));
}

void TranscriptPane::preferencesChanged() {
    const TranscriptTimestampMode mode = preferences_.timestampMode();
    const SpeakerColorPreset personal = preferences_.personalColor();
    const bool highlight = preferences_.highlightSpeakers();
    const bool newStamps = mode != mode_;
    mode_ = mode;
    personal_ = personal;
    highlight_ = highlight;
    // Stamps are computed only in renderTranscript, so dropping shown_ makes render rebuild the
    // list with stamps in the new mode.
    if (newStamps) shown_.reset();
    render();
}

bool TranscriptPane::hasText() const {
    const auto& document = results_.document();
    // A missing document or one without segments counts as no text.
    return document && !document->segments.empty();
}

void TranscriptPane::render() {
    const bool hasText = this->hasText();
    renderPlaceholder(!hasText);
    content_->setVisible(hasText);
    if (!hasText) return;
    // shared_ptr comparison checks identity, so only a different presentation object is rebuilt.
    if (shown_ != results_.transcript()) renderTranscript();
    // Colours are reapplied every time because the personal colour and highlighting change without
    // a new transcript.
    renderColours();
    clockHint_->setVisible(results_.showsClockHint(mode_));
    renderStatus();
}

std::vector<QString> TranscriptPane::stamps() const {
    std::vector<QString> list;
    // One stamp per block, from its first segment's start in the current mode; shown_ must be set.
    for (const TranscriptBlock& block : shown_->blocks()) {
        list.push_back(text(results_.timestamp(block.firstSegment().startSeconds, mode_)));
    }
    return list;
}

void TranscriptPane::renderTranscript() {
    shown_ = results_.transcript();
    blocks_->setTranscript(shown_, stamps());
    // Old badges are deleted and new ones made with slate; renderColours, which render calls next,
    // gives each its real colour.
    for (TranscriptSpeakerBadge* badge : legend_) delete badge;
    legend_.clear();
    // Legend entry i stands for the block speakers()[i]; renderColours relies on that order.
    for (const std::size_t block : shown_->speakers()) {
        auto* badge = new TranscriptSpeakerBadge(text(shown_->speakerName(block)), SpeakerColorPreset::slate, legendArea_);
        legendArea_->layout()->addWidget(badge);
        legend_.push_back(badge);
    }
    // The list just received a new transcript, so the current search is applied to it.
    renderSearch();
}

void TranscriptPane::renderColours() {
    const TranscriptPresentation::Colours colours = shown_->colours(personal_);
    for (std::size_t index = 0; index < legend_.size(); ++index) {
        const std::size_t block = shown_->speakers()[index];
        legend_[index]->setSpeaker(text(shown_->speakerName(block)),
                                   TranscriptPresentation::colour(colours, shown_->blocks()[block].speaker));
    }
    std::vector<QColor> tints;
    tints.reserve(shown_->blocks().size());
    for (const TranscriptBlock& block : shown_->blocks()) {
        tints.push_back(SpeakerColour::of(TranscriptPresentation::colour(colours, block.speaker)));
    }
    // One tint per block in block order; highlight_ tells the list whether to paint them.
    blocks_->setTints(std::move(tints), highlight_);
    colours_->setChecked(highlight_);
    // The description carries the switch's state, "An" or "Aus", for screen readers.
    colours_->setAccessibleDescription(highlight_ ? QStringLiteral("An") : QStringLiteral("Aus"));
}

void TranscriptPane::renderSearch() {
    // Before any transcript is shown there is no list to filter; renderTranscript applies the
    // search later.
    if (!shown_) return;
    const std::vector<std::size_t> shown = results_.search().filteredBlocks();
    blocks_->setSearch(LiveTextSearch(results_.search().searchQuery()), shown);
    // An empty filter result shows the notice with the search's own text.
    noResults_->setVisible(shown.empty());
    if (shown.empty()) noResults_->setText(text(results_.search().noSearchResultsText()));
}

void TranscriptPane::renderStatus() {
    nameSpeakers_->setEnabled(results_.edits().canNameSpeakers());
    blocks_->setCorrectionEnabled(results_.edits().canCorrect());
    // Without text the empty state follows the processing state.
    renderPlaceholder(!hasText());
}

void TranscriptPane::renderPlaceholder(bool shown) {
    const ResultsPlaceholder placeholder = results_.transcriptPlaceholder();
    // An existing empty state is removed when it should hide or when the title changed;
    // string_view comparison checks the characters.
    if (placeholder_ && (!shown || placeholder.title != placeholderTitle_)) {
        delete placeholder_;
        placeholder_ = nullptr;
    }
    // An existing empty state with the same title stays, so its widget is not rebuilt on each
    // status change.
    if (!shown || placeholder_) return;
    placeholderTitle_ = placeholder.title;
    placeholder_ = new MeetingEmptyState(QString::fromUtf8(placeholder.title.data(), placeholder.title.size()),
                                         Symbol::textAlignleft,
                                         QString::fromUtf8(placeholder.description.data(), placeholder.description.size()),
                                         this);
    // Inserted at the top of the pane's outer layout, where it shows while content_ is hidden.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, placeholder_);
}

}  // namespace varnelo
