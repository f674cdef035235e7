#pragma once

#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace varnelo {

// What the panes of the settings window share on screen: a column without margins, the pane's
// state read from what is stored each time it appears and then shown, and the message of its
// last action in a line hidden while there is none. The rules stay in each pane's form.
class SettingsPage : public QWidget {
    Q_OBJECT

public:
    // The message of the pane's last action; empty while there is none.
    QString message() const;

protected:
    // Whether the pane holds edits until they are saved. A window restored from the task bar is
    // no new appearance, so held edits stay; a pane that writes every choice at once has none to
    // lose and reads its state again at every show.
    enum class Edits { held, none };

    SettingsPage(int spacing, Edits edits, QWidget* parent);

    QVBoxLayout* column() const { return column_; }
    // A row with a button labelled `label` at its leading edge; returns the button.
    QPushButton* addButtonRow(const QString& label);
    // Adds the message line: `line`, or a wrapping caption without one.
    void addMessage(QLabel* line = nullptr);
    void showMessage(const std::string& message);
    // Shows `error` in `line`, which is hidden while there is none.
    static void showError(QLabel* line, const std::optional<std::string>& error);

    // Reads the pane's state from what is stored.
    virtual void load() {}
    // Shows the pane's state.
    virtual void render() = 0;

    void showEvent(QShowEvent* event) override;

private:
    QVBoxLayout* column_;
    Edits edits_;
    QLabel* message_ = nullptr;
};

}  // namespace varnelo
