#pragma once

#include <QLabel>

namespace varnelo {

// A label of one line for user text (a meeting's title): plain text, shortened with "…" to the
// width it gets; its accessible name keeps the whole text (no tooltip: Qt would read user text
// there as markup).
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return fullText_; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString fullText_;
};

}  // namespace varnelo
