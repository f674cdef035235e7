#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace varnelo {

class ExactTextEdit;
class MeetingDetail;
class MeetingMetadataEditorView;

// The "Notizen" tab of a meeting's pane: the meeting's details and the notes, whether they are
// saved, "Speichern" (also Ctrl+S), and the hint that both are saved by themselves within a
// minute. Every keystroke goes to the state at once; the state decides what is saved when.
class MeetingNotesView : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* placeholder = "Gedanken, Fragen und nächste Schritte …";
    // Extra space between the notes' lines.
    static constexpr int lineSpacing = 6;

    explicit MeetingNotesView(MeetingDetail& state, QWidget* parent = nullptr);

    // Draws the status, the button and (when they differ from what is shown) text and details.
    void render();

    QLabel* saveStatus() const { return status_; }
    QPushButton* saveButton() const { return save_; }
    ExactTextEdit* editor() const { return editor_; }
    MeetingMetadataEditorView* detailsEditor() const { return details_; }

private:
    QWidget* makeTitleRow();
    QWidget* makeEditor();

    MeetingDetail& state_;
    QLabel* status_ = nullptr;
    QPushButton* save_ = nullptr;
    MeetingMetadataEditorView* details_ = nullptr;
    ExactTextEdit* editor_ = nullptr;
};

}  // namespace varnelo
