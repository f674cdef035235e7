#pragma once

#include <QWidget>

namespace varnelo {

// A text of user content (a name, a word) that wraps at word boundaries and shows at most
// `maximumLines` lines, the last one cut with an ellipsis when more would follow. Its ideal
// width is the text on one line, and its height follows the width it gets, so a wrapping
// layout can measure it at any width. Drawn as plain text, never as markup. While the text is
// cut, its tooltip shows it whole; screen readers always get it whole.
class WrappedTextLabel : public QWidget {
    Q_OBJECT

public:
    WrappedTextLabel(const QString& text, int maximumLines, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    // The lines the text takes at `width`, at most `maximumLines`.
    int lineCount(int width) const;
    // Whether the text needs more than `maximumLines` lines at `width`.
    bool isCut(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateToolTip();

    QString text_;
    int maximumLines_;
};

}  // namespace varnelo
