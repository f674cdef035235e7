#pragma once

#include <QWidget>

namespace varnelo {

// The calm, rounded panel that groups controls: the content with 20 of padding, as wide as the
// space offered and at the leading edge, on the panel colour with a hairline outline.
class QuietPanel : public QWidget {
    Q_OBJECT

public:
    explicit QuietPanel(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

    static constexpr int padding = 20;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
};

}  // namespace varnelo
