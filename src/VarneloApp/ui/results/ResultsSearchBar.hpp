#pragma once

#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/viewmodel/results/MeetingResults.hpp"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace varnelo {

class SymbolButton;

// The live search row of a results pane on the panel colour: the magnifier that moves the
// focus into the field (also Ctrl+F anywhere in the window while the bar is shown), the field,
// and while a query is typed the hit count and the button that clears it. Escape in the field
// clears it too.
class ResultsSearchBar : public QWidget {
    Q_OBJECT

public:
    ResultsSearchBar(MeetingResults& results, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QLabel* count() const { return count_; }
    SymbolButton* clearButton() const { return clear_; }
    SymbolButton* searchButton() const { return search_; }

    // The pane's content changed: the count may have.
    void render();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    MeetingResults& results_;
    SymbolButton* search_;
    QLineEdit* field_;
    QLabel* count_;
    SymbolButton* clear_;
    ChangeObservers::Subscription searchObserver_;
};

}  // namespace varnelo
