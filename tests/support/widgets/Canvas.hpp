#pragma once

#include <QWidget>

namespace varnelo::test {

// The app's canvas colour behind widgets that a screenshot shows on their own, as the
// workspace's detail column shows them.
class Canvas : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace varnelo::test
