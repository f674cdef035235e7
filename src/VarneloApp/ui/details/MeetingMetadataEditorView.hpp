#pragma once

#include "MeetingCore/MeetingFieldDefinition.hpp"
#include "MeetingCore/MeetingMetadata.hpp"
#include "MeetingCore/Uuid.hpp"
#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/viewmodel/details/MeetingMetadataEditor.hpp"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace varnelo {

class FilledLineEdit;
class GrowingTextField;
class RecorderViewModel;
class RemovableBadge;
class VocabularyEditorView;

// The details of one meeting besides title and notes: the custom field values, the
// participants and the meeting's own words. The details belong to the host: it sets them with
// `setMetadata` (and the library's field definitions with `setDefinitions`) whenever they
// change, and every edit comes back whole through `metadataEdited`. Its content is at most 420
// wide, at the leading edge.
//
// `forNewMeeting` and `forMeeting` make one already bound to the view model, following its
// changes: the next meeting's details, or a recorded meeting's details whose edits become its
// draft (saved by the view model's autosave).
class MeetingMetadataEditorView : public QWidget {
    Q_OBJECT

public:
    static constexpr int maximumWidth = 420;

    explicit MeetingMetadataEditorView(QWidget* parent = nullptr);
    ~MeetingMetadataEditorView() override;

    // Bound to `newMeetingMetadata`, with the library's custom fields.
    static MeetingMetadataEditorView* forNewMeeting(RecorderViewModel& model, QWidget* parent = nullptr);
    // Bound to `metadata(for:)` of the meeting `id`, writing `setMetadataDraft`.
    static MeetingMetadataEditorView* forMeeting(RecorderViewModel& model, const Uuid& id, QWidget* parent = nullptr);

    const MeetingMetadata& metadata() const { return metadata_; }
    void setMetadata(const MeetingMetadata& metadata);
    void setDefinitions(const std::vector<MeetingFieldDefinition>& definitions);

    // The parts, for tests and hosts that place focus.
    FilledLineEdit* participantInput() const { return participantInput_; }
    QPushButton* addParticipantButton() const { return addParticipant_; }
    QString participantHint() const;
    std::vector<RemovableBadge*> participantBadges() const;
    // The text field of each custom field row, in row order.
    std::vector<GrowingTextField*> fieldInputs() const;
    // The rows shown, in order.
    std::vector<MeetingMetadataEditor::FieldRow> shownFields() const;
    VocabularyEditorView* vocabulary() const { return vocabulary_; }

Q_SIGNALS:
    void metadataEdited(const MeetingMetadata& metadata);

private:
    struct FieldWidgets {
        MeetingMetadataEditor::FieldRow row;
        GrowingTextField* input;
    };

    void edited(MeetingMetadata metadata);
    void addParticipant();
    void render();
    void renderFields();
    void renderParticipants();
    void renderEntry();
    void bind(RecorderViewModel& model, std::function<MeetingMetadata()> read, std::function<void(const MeetingMetadata&)> write);

    MeetingMetadata metadata_;
    std::vector<MeetingFieldDefinition> definitions_;
    MeetingMetadataEditor form_;
    std::vector<FieldWidgets> fields_;
    QVBoxLayout* fieldList_;
    QWidget* fieldArea_;
    FilledLineEdit* participantInput_;
    QPushButton* addParticipant_;
    QLabel* hint_;
    QWidget* badgeArea_;
    std::vector<std::string> shownParticipants_;
    VocabularyEditorView* vocabulary_;
    std::vector<ChangeObservers::Subscription> bindings_;
};

}  // namespace varnelo
