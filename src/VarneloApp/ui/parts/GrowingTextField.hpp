#pragma once

#include "VarneloApp/ui/parts/ExactTextEdit.hpp"

namespace varnelo {

// A multi-line entry field that shows one line and grows with its text up to four lines
// (then scrolls), drawn like FilledLineEdit: borderless on a rounded fill, at least 34 high.
// Its text is exactly what was set or typed (ExactTextEdit).
class GrowingTextField : public ExactTextEdit {
    Q_OBJECT

public:
    static constexpr int maximumLines = 4;

    explicit GrowingTextField(const QString& placeholder, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int visibleLines() const;
    void fitHeight();
};

}  // namespace varnelo
