#include "VarneloApp/ui/shell/StartupFailureBanner.hpp"

#include "VarneloApp/ui/parts/MeetingSettingsButton.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/SymbolView.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnelo {

StartupFailureBanner::StartupFailureBanner(RecorderViewModel& model, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("startup-failure"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 12, 24, 12);
    row->setSpacing(12);
    failure_ = MeetingTheme::label({}, MeetingTheme::TextStyle::callout, this, QFont::Medium);
    failure_->setWordWrap(true);
    failure_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    advice_ = MeetingTheme::label(QString::fromUtf8(RecorderViewModel::startupFailureAdvice),
                                  MeetingTheme::TextStyle::caption, this);
    advice_->setWordWrap(true);
    MeetingTheme::makeSecondary(advice_);
    symbol_ = new SymbolView(Symbol::exclamationmark, QFontMetrics(failure_->font()).height(), this);
    symbol_->setColour(MeetingTheme::Colour::orange);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(failure_);
    texts->addWidget(advice_);
    settings_ = new QPushButton(QStringLiteral("Einstellungen öffnen"), this);
    row->addWidget(symbol_, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    row->addWidget(settings_, 0, Qt::AlignVCenter);
    connect(settings_, &QPushButton::clicked, this, [this] { MeetingSettingsButton::showSettings(*this); });
    // Decided once at start-up and kept for the whole run; a library that fails to load
    // decides it a moment after the window appeared.
    if (!model.startupFailure()) hide();
    present(model.startupFailure());
    libraryLoaded_ = model.observe(RecorderChange::library, [this, &model] {
        present(model.startupFailure());
        setVisible(model.startupFailure().has_value());
    });
}

void StartupFailureBanner::present(const std::optional<std::string>& failure) {
    failure_->setText(QString::fromStdString(failure.value_or(std::string())));
    // A screen reader meets the banner as one alert-like group: what failed, then what to do.
    setAccessibleName(failure_->text());
    setAccessibleDescription(advice_->text());
}

// The orange of problems, faint over the window's bar colour, with a hairline below.
void StartupFailureBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::AlternateBase));
    QColor tint = MeetingTheme::colour(MeetingTheme::Colour::orange, this);
    tint.setAlphaF(0.14);
    painter.fillRect(rect(), tint);
    painter.fillRect(QRect(0, height() - 1, width(), 1), MeetingTheme::primary(this, 0.08));
}

}  // namespace varnelo
