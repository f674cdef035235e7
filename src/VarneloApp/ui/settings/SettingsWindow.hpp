#pragma once

#include <QWidget>

namespace varnelo {

// The app's one settings window, 600 × 720. The settings view with its panes is set as its
// content once; opening the window again brings the open one forward.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize fixedSize{600, 720};

    explicit SettingsWindow(QWidget* parent = nullptr);

    // The one place where the settings view is set; the window takes ownership.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    // Shows the window, or brings it forward when it is open.
    void present();

private:
    QWidget* content_ = nullptr;
};

}  // namespace varnelo
