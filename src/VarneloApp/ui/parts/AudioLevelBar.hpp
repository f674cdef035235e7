#pragma once

#include <QString>
#include <QWidget>

namespace varnelo {

// A thin bar that shows one input level as the filled share of its width: the primary colour
// at 60 %, or the secondary colour while the input is muted or off. No steps, no animation.
class AudioLevelBar : public QWidget {
    Q_OBJECT

public:
    AudioLevelBar(const QString& title, double level, bool muted, QWidget* parent = nullptr);

    void setLevel(double level, bool muted);
    double level() const { return level_; }
    bool muted() const { return muted_; }

    // The filled share: the level held to 0 … 1, and 0 for a level that is not a number.
    static double fraction(double level);
    // "<title>, Pegel <n> Prozent" with n the level times 100 cut toward zero, not held to 100.
    static QString accessibleLabel(const QString& title, double level);

    static constexpr int barHeight = 4;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    double level_;
    bool muted_;
};

}  // namespace varnelo
