#pragma once

#include "VarneloApp/ui/settings/SettingsPage.hpp"
#include "VarneloApp/viewmodel/settings/SpeechSettingsForm.hpp"

class QComboBox;
class QLabel;
class QPushButton;

namespace varnelo {

class InferenceController;
class VocabularyEditorView;

// The speech recognition pane: model, language, word favouring and the general words, stored
// as the library's speech defaults with "Spracheinstellungen speichern". The stored defaults
// are loaded each time the pane appears.
class SpeechSettingsPage : public SettingsPage {
    Q_OBJECT

public:
    explicit SpeechSettingsPage(InferenceController& inference, QWidget* parent = nullptr);

    QComboBox* modelChoice() const { return model_; }
    QComboBox* languageChoice() const { return language_; }
    QComboBox* boostChoice() const { return boost_; }
    QWidget* nemotronRows() const { return nemotronRows_; }
    QLabel* parakeetNote() const { return parakeetNote_; }
    VocabularyEditorView* vocabulary() const { return vocabulary_; }
    QPushButton* saveButton() const { return save_; }

private:
    void load() override;
    void render() override;

    InferenceController& inference_;
    SpeechSettingsForm form_;
    QComboBox* model_;
    QWidget* nemotronRows_;
    QComboBox* language_;
    QComboBox* boost_;
    QLabel* parakeetNote_;
    VocabularyEditorView* vocabulary_;
    QPushButton* save_;
};

}  // namespace varnelo
