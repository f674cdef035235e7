#pragma once

#include "VarneloApp/viewmodel/details/VocabularyEditor.hpp"

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace varnelo {

class FilledLineEdit;

// The word list for the recogniser: a title, an entry field with "Hinzufügen", the words as
// removable chips in wrapping rows and a one-line message. The list belongs to the host: it
// sets it with `setPhrases` whenever it changes, and learns of every edit through
// `phrasesEdited`; the entry and the message are the editor's own.
class VocabularyEditorView : public QWidget {
    Q_OBJECT

public:
    static constexpr int maximumWidth = 420;

    explicit VocabularyEditorView(const QString& title, QWidget* parent = nullptr);

    const std::vector<std::string>& phrases() const { return phrases_; }
    // The chips follow the host's list; the entry and the message stay.
    void setPhrases(const std::vector<std::string>& phrases);

    FilledLineEdit* input() const { return input_; }
    QPushButton* addButton() const { return addButton_; }
    QString message() const;
    // The chip of each word, in list order.
    std::vector<class RemovableBadge*> chips() const;

Q_SIGNALS:
    void phrasesEdited(const std::vector<std::string>& phrases);

private:
    void add();
    void remove(const std::string& word);
    void edited(std::vector<std::string> phrases);
    void renderChips();
    void renderEntry();

    VocabularyEditor form_;
    std::vector<std::string> phrases_;
    FilledLineEdit* input_;
    QPushButton* addButton_;
    QWidget* chipArea_;
    QLabel* message_;
};

}  // namespace varnelo
