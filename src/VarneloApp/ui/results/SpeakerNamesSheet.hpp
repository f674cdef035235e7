#pragma once

#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/viewmodel/results/MeetingResults.hpp"
#include "VarneloApp/viewmodel/results/SpeakerNamesForm.hpp"

#include <QDialog>

#include <map>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace varnelo {

class StatusNotice;

// The sheet "Sprecher benennen": one name field per diarized voice of the loaded transcript,
// with a sample of what the voice said. Its names are kept while the transcript reloads
// underneath; "Speichern" hands them to the results pane, which closes the sheet once they are
// stored. Closing it otherwise ends the pane's `showSpeakers`.
class SpeakerNamesSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int width = 530;

    // Opened for the pane's loaded transcript, which must be there.
    SpeakerNamesSheet(MeetingResults& results, QWidget* parent = nullptr);

    const SpeakerNamesForm& form() const { return form_; }
    QLineEdit* field(const std::string& speaker) const;
    QPushButton* saveButton() const { return save_; }
    StatusNotice* notice() const { return notice_; }

protected:
    void done(int result) override;

private:
    void save();
    void render();
    void renderSpeakers();

    MeetingResults& results_;
    SpeakerNamesForm form_;
    std::vector<SpeakerNamesForm::Speaker> shown_;
    std::map<std::string, QLineEdit*> fields_;
    QLabel* ownMicrophone_;
    QVBoxLayout* rows_;
    StatusNotice* notice_;
    QPushButton* save_;
    std::vector<ChangeObservers::Subscription> observers_;
};

}  // namespace varnelo
