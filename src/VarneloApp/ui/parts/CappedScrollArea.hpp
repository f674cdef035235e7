#pragma once

#include <QScrollArea>

namespace varnelo {

// A vertically scrolling area as tall as its content up to a cap, then scrolling; its scroll
// bar shows whenever it scrolls. It follows its content's size as the content changes.
class CappedScrollArea : public QScrollArea {
    Q_OBJECT

public:
    CappedScrollArea(QWidget* content, int cap, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int cap_;
};

}  // namespace varnelo
