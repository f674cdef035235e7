#pragma once

#include "MeetingCore/UserPreferences.hpp"
#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/ui/settings/SettingsPage.hpp"
#include "VarneloApp/viewmodel/settings/AppSettingsForm.hpp"

class QComboBox;
class QLabel;
class QPushButton;

namespace varnelo {

class AudioRetentionSettingsPage;
class DesktopShell;
class FolderChooser;
class MeetingFieldsSettingsPage;
class RecorderViewModel;
class SpeechSettingsPage;
class SummarySettingsPage;
class ThemedLabel;
class TranscriptAppearanceSettingsPage;
class TranscriptAppearance;

// The content of the settings window: one scrolling grouped form with the general settings
// (appearance, storage, the data folder of the next start), the panes for audio retention,
// transcript display, custom meeting fields, transcription and summary, the permissions note
// and the version. The panes that need the job database are disabled without it; audio
// retention also while the view model is busy.
class AppSettingsPage : public SettingsPage {
    Q_OBJECT

public:
    AppSettingsPage(RecorderViewModel& model, UserPreferences& preferences, TranscriptAppearance& transcriptDisplay,
                    FolderChooser& folders, DesktopShell& shell, QWidget* parent = nullptr);
    ~AppSettingsPage() override;

    QComboBox* appearanceChoice() const { return appearance_; }
    QLabel* runningFolder() const { return runningFolder_; }
    QPushButton* openFolderButton() const { return openFolder_; }
    QPushButton* chooseFolderButton() const { return chooseFolder_; }
    // The line of the next start's folder and its discard button, shown while a change waits.
    QWidget* pendingChange() const { return pending_; }
    QLabel* pendingFolder() const { return pendingFolder_; }
    QPushButton* discardButton() const { return discard_; }
    // The red message of the last refused folder, shown while there is one.
    ThemedLabel* storageError() const { return storageError_; }

    AudioRetentionSettingsPage* retention() const { return retention_; }
    TranscriptAppearanceSettingsPage* transcriptAppearance() const { return transcript_; }
    MeetingFieldsSettingsPage* fields() const { return fields_; }
    SpeechSettingsPage* speech() const { return speech_; }
    SummarySettingsPage* summary() const { return summary_; }
    // The section holding a pane (what is disabled as a whole).
    QWidget* sectionOf(const QWidget* pane) const;

private:
    QWidget* generalSection();
    QWidget* section(const QString& header, QWidget* content);
    void render() override;

    RecorderViewModel& model_;
    DesktopShell& shell_;
    AppSettingsForm form_;
    QComboBox* appearance_ = nullptr;
    QLabel* runningFolder_ = nullptr;
    QPushButton* openFolder_ = nullptr;
    QPushButton* chooseFolder_ = nullptr;
    QWidget* pending_ = nullptr;
    QLabel* pendingFolder_ = nullptr;
    QPushButton* discard_ = nullptr;
    ThemedLabel* storageError_ = nullptr;
    AudioRetentionSettingsPage* retention_ = nullptr;
    TranscriptAppearanceSettingsPage* transcript_ = nullptr;
    MeetingFieldsSettingsPage* fields_ = nullptr;
    SpeechSettingsPage* speech_ = nullptr;
    SummarySettingsPage* summary_ = nullptr;
    ChangeObservers::Subscription busy_;
};

}  // namespace varnelo
