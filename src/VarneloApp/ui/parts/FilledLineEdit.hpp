#pragma once

#include <QLineEdit>

namespace varnelo {

// The borderless entry field of the meeting-details editors: 10 inset left and right, 8 top and
// bottom, at least 34 high, on a rounded fill of the primary colour at 5 %.
class FilledLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit FilledLineEdit(const QString& placeholder, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace varnelo
