#pragma once

#include "VarneloApp/support/ChangeObservers.hpp"

#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace varnelo {

class PreviewMeterView;
class SourceSelection;
class StatusNotice;

// The source choice of the new-meeting screen: the project, the meeting sound and the
// microphone pickers with "Quellen aktualisieren", the hints of the chosen inputs, the two live
// meters of the level preview with its status line and its error. The rules are those of
// `SourceSelection`; this view draws them and hands the user's choices over.
class SourceSelectionView : public QWidget {
    Q_OBJECT

public:
    SourceSelectionView(SourceSelection& sources, QWidget* parent = nullptr);

    QComboBox* projectPicker() const { return projects_; }
    QComboBox* applicationPicker() const { return applications_; }
    QComboBox* microphonePicker() const { return microphones_; }
    QPushButton* refreshButton() const { return refresh_; }
    PreviewMeterView* microphoneMeter() const { return microphoneMeter_; }
    PreviewMeterView* meetingMeter() const { return meetingMeter_; }
    QLabel* previewStatus() const { return status_; }
    StatusNotice* previewError() const { return error_; }
    QLabel* wholeSystemHint() const { return wholeSystemHint_; }
    QLabel* inPersonHint() const { return inPersonHint_; }

private:
    void render();
    void renderPickers();

    SourceSelection& sources_;
    QWidget* grid_;
    QComboBox* projects_;
    QComboBox* applications_;
    QComboBox* microphones_;
    QPushButton* refresh_;
    QProgressBar* activity_;
    QLabel* wholeSystemHint_;
    QLabel* inPersonHint_;
    PreviewMeterView* microphoneMeter_;
    PreviewMeterView* meetingMeter_;
    QLabel* status_;
    StatusNotice* error_;
    std::vector<ChangeObservers::Subscription> subscriptions_;
};

}  // namespace varnelo
