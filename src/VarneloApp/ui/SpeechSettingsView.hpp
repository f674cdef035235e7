#pragma once

#include "VarneloApp/viewmodel/SpeechSettingsForm.hpp"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace varnelo {

class InferenceController;
class VocabularyEditor;

// The speech recognition pane: model, language, word favouring and the general words, stored
// as the library's speech defaults with "Spracheinstellungen speichern". The stored defaults
// are loaded each time the pane appears.
class SpeechSettingsView : public QWidget {
    Q_OBJECT

public:
    explicit SpeechSettingsView(InferenceController& inference, QWidget* parent = nullptr);

    QComboBox* modelChoice() const { return model_; }
    QComboBox* languageChoice() const { return language_; }
    QComboBox* boostChoice() const { return boost_; }
    QWidget* nemotronRows() const { return nemotronRows_; }
    QLabel* parakeetNote() const { return parakeetNote_; }
    VocabularyEditor* vocabulary() const { return vocabulary_; }
    QPushButton* saveButton() const { return save_; }
    QString message() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    InferenceController& inference_;
    SpeechSettingsForm form_;
    QComboBox* model_;
    QWidget* nemotronRows_;
    QComboBox* language_;
    QComboBox* boost_;
    QLabel* parakeetNote_;
    VocabularyEditor* vocabulary_;
    QPushButton* save_;
    QLabel* message_;
};

}  // namespace varnelo
