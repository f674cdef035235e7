#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QPushButton;

namespace varnelo {

// The segmented tab bar of a meeting's detail view: "Notizen", "Transkript" and
// "Zusammenfassung". The selection is the tab's title; a value that is none of them (compared
// exactly) highlights no tab. Picking a tab announces its title, also when it is selected.
class MeetingContentTabs : public QWidget {
    Q_OBJECT

public:
    static const QStringList& titles();
    static constexpr int widestRow = 420;

    explicit MeetingContentTabs(const QString& selection, QWidget* parent = nullptr);

    void setSelection(const QString& selection);
    const QString& selection() const { return selection_; }

Q_SIGNALS:
    void picked(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render();
    // Screen readers hear that the tab was chosen or left.
    static void announceSelected(QPushButton* tab);

    QString selection_;
    std::vector<QPushButton*> tabs_;
};

}  // namespace varnelo
