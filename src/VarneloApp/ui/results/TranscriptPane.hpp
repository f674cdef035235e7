#pragma once

#include "MeetingCore/SpeakerColorPreset.hpp"
#include "MeetingCore/TranscriptTimestampMode.hpp"
#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/viewmodel/results/MeetingResults.hpp"

#include <QWidget>

#include <memory>
#include <string_view>
#include <vector>

class QLabel;
class QPushButton;

namespace varnelo {

class MeetingEmptyState;
class SpeakerHelpPopover;
class SymbolButton;
class TranscriptBlockList;
class TranscriptAppearance;
class TranscriptSpeakerBadge;

// The transcript tab's content: the speaker header with its help and "Sprecher benennen", the
// legend of speakers with the "Sprecherfarben" switch, the note on derived clock times, the
// notice of a search without hits and the list of speaker blocks; or the empty state while there
// is no text. It follows every saved change of the transcript display preferences at once.
class TranscriptPane : public QWidget {
    Q_OBJECT

public:
    TranscriptPane(MeetingResults& results, TranscriptAppearance& preferences, QWidget* parent = nullptr);

    TranscriptBlockList* blockList() const { return blocks_; }
    QPushButton* nameSpeakersButton() const { return nameSpeakers_; }
    QPushButton* coloursButton() const { return colours_; }
    QLabel* noResults() const { return noResults_; }
    QLabel* clockHint() const { return clockHint_; }
    const std::vector<TranscriptSpeakerBadge*>& legend() const { return legend_; }
    // The empty state shown instead of a transcript, or null.
    MeetingEmptyState* placeholder() const { return placeholder_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // The palette symbol of "Sprecherfarben", in the text colour of the scheme shown.
    void paintColoursSymbol();
    bool hasText() const;
    void preferencesChanged();
    void render();
    void renderTranscript();
    void renderColours();
    void renderSearch();
    void renderStatus();
    void renderPlaceholder(bool shown);
    std::vector<QString> stamps() const;

    MeetingResults& results_;
    TranscriptAppearance& preferences_;
    TranscriptTimestampMode mode_;
    SpeakerColorPreset personal_;
    bool highlight_;
    std::shared_ptr<const TranscriptPresentation> shown_;

    QWidget* content_;
    MeetingEmptyState* placeholder_ = nullptr;
    std::string_view placeholderTitle_;
    SymbolButton* help_;
    SpeakerHelpPopover* helpPopover_;
    QPushButton* nameSpeakers_;
    QWidget* legendArea_;
    std::vector<TranscriptSpeakerBadge*> legend_;
    QPushButton* colours_;
    QLabel* clockHint_;
    QLabel* noResults_;
    TranscriptBlockList* blocks_;
    std::vector<ChangeObservers::Subscription> observers_;
};

}  // namespace varnelo
