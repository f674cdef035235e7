#pragma once

#include <QWidget>

namespace varnelo {

// A hairline across the full width in the theme's line colour, between sections of a pane.
class MeetingDivider : public QWidget {
    Q_OBJECT

public:
    explicit MeetingDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace varnelo
