#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace varnelo {

class SymbolView;

// A one-paragraph notice on the panel colour: information in the secondary colour, or a
// problem in orange. The text is shown word for word and can be selected and copied.
class StatusNotice : public QWidget {
    Q_OBJECT

public:
    StatusNotice(const QString& text, bool error, QWidget* parent = nullptr);

    void setNotice(const QString& text, bool error);
    QString text() const;
    bool isError() const { return error_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColour();

    SymbolView* symbol_;
    QLabel* text_;
    bool error_;
};

}  // namespace varnelo
