#pragma once

#include "MeetingCore/TranscriptBlock.hpp"
#include "VarneloApp/viewmodel/results/MeetingResults.hpp"
#include "VarneloApp/viewmodel/results/TranscriptCorrectionForm.hpp"

#include <QDialog>

#include <functional>
#include <map>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace varnelo {

class StatusNotice;

// The sheet "Sprecherblock korrigieren" for one block: an editor per segment with its time, and
// for a diarized speaker a name field. Its texts are kept while the transcript reloads
// underneath; "Speichern" (disabled while a text is blank) hands them to the results pane,
// which closes the sheet once they are stored. Closing it otherwise ends the pane's `editing`.
class TranscriptCorrectionSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int width = 560;
    using Timestamp = std::function<std::string(double seconds)>;

    // Opened for `block` of the pane's loaded transcript, which must be there.
    TranscriptCorrectionSheet(MeetingResults& results, TranscriptBlock block, const Timestamp& timestamp,
                              QWidget* parent = nullptr);

    const TranscriptCorrectionForm& form() const { return form_; }
    QPlainTextEdit* editor(const Uuid& segment) const { return editors_.at(segment); }
    QLineEdit* nameField() const { return name_; }
    QPushButton* saveButton() const { return save_; }
    StatusNotice* notice() const { return notice_; }

protected:
    void done(int result) override;

private:
    void save();
    void render();

    MeetingResults& results_;
    TranscriptCorrectionForm form_;
    std::map<Uuid, QPlainTextEdit*> editors_;
    QWidget* nameArea_;
    QLineEdit* name_;
    StatusNotice* notice_;
    QPushButton* save_;
};

}  // namespace varnelo
