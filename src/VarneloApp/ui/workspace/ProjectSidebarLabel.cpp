/*
 * Builds one project row of the sidebar from two buttons side by side. The wide borderless push
 * button holds the chevron, the folder symbol and the elided name, and emits toggleExpanded when
 * clicked. The small tool button holds a plus symbol and emits addMeeting. The name, targeted and
 * expanded values come from the caller; hover and the add button's keyboard focus are tracked here
 * through enter and leave events and an event filter. Every change to any of these runs render,
 * which rewrites the texts and symbols and schedules a repaint that tints the row only while it is
 * targeted.
 */
#include "VarneloApp/ui/workspace/ProjectSidebarLabel.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/SymbolView.hpp"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace varnelo {
namespace {

// Buttons that draw nothing themselves: their children are the label.
constexpr const char* plainButton = "border: none; background: transparent; padding: 0;";

}  // namespace

ProjectSidebarLabel::ProjectSidebarLabel(const QString& name, bool targeted, bool expanded, QWidget* parent)
    : QWidget(parent), name_(name), targeted_(targeted), expanded_(expanded) {
    // Set before the symbols are built, because the folder symbol's size is read from this font's
    // line height.
    setFont(MeetingTheme::font(MeetingTheme::TextStyle::callout, QApplication::font()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(8);

    expandButton_ = new QPushButton(this);
    expandButton_->setStyleSheet(QLatin1String(plainButton));
    expandButton_->setFixedHeight(36);
    expandButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // NoFocus keeps Tab from stopping on the expand button, so within the row only the add button
    // takes keyboard focus.
    expandButton_->setFocusPolicy(Qt::NoFocus);
    auto* inner = new QHBoxLayout(expandButton_);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(8);
    chevron_ = new SymbolView(Symbol::chevronRight, 10, expandButton_);
    auto* folder = new SymbolView(Symbol::folder, QFontMetrics(font()).height(), expandButton_);
    folder->setColour(MeetingTheme::Colour::secondary);
    nameLabel_ = new QLabel(expandButton_);
    nameLabel_->setTextFormat(Qt::PlainText);
    // Clicks on the name pass through to the expand button beneath it, so the whole name area
    // toggles the project.
    nameLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Ignored lets the layout give the label less width than its text needs, instead of the text
    // widening the row.
    nameLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A long name stays on one line, shortened to the width the label gets.
    nameLabel_->installEventFilter(this);
    inner->addWidget(chevron_);
    inner->addWidget(folder);
    inner->addWidget(nameLabel_, 1);

    addButton_ = new QToolButton(this);
    addButton_->setStyleSheet(QLatin1String(plainButton));
    // 3-pixel margins on each side of the 16-pixel plus add up to 3 + 16 + 3 = 22, so the symbol
    // exactly fills the button.
    addButton_->setFixedSize(22, 22);
    addButton_->setFocusPolicy(Qt::TabFocus);
    // The filter sees FocusIn and FocusOut, which keeps the plus visible while the button has
    // keyboard focus.
    addButton_->installEventFilter(this);
    auto* plusLayout = new QHBoxLayout(addButton_);
    plusLayout->setContentsMargins(3, 3, 3, 3);
    plus_ = new SymbolView(Symbol::plus, 16, addButton_);
    plusLayout->addWidget(plus_);

    row->addWidget(expandButton_, 1);
    row->addWidget(addButton_);
    // One row high, however much room the sidebar has.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The click only emits the label's signal. expanded_ changes only when setExpanded is called
    // back.
    connect(expandButton_, &QPushButton::clicked, this, &ProjectSidebarLabel::toggleExpanded);
    connect(addButton_, &QToolButton::clicked, this, &ProjectSidebarLabel::addMeeting);
    // The elision done here uses whatever width the label has before layout; the label's later
    // resizes reach the event filter, which elides it again.
    render();
}

void ProjectSidebarLabel::setName(const QString& name) {
    name_ = name;
    render();
}

void ProjectSidebarLabel::setTargeted(bool targeted) {
    targeted_ = targeted;
    render();
}

void ProjectSidebarLabel::setExpanded(bool expanded) {
    expanded_ = expanded;
    render();
}

bool ProjectSidebarLabel::addSymbolShown() const {
    return hovered_ || targeted_ || plusFocused_;
}

void ProjectSidebarLabel::render() {
    chevron_->setSymbol(expanded_ ? Symbol::chevronDown : Symbol::chevronRight);
    // Elides to the label's current width, so a name wider than the label ends in an ellipsis. The
    // accessible name below keeps the full name.
    nameLabel_->setText(QFontMetrics(nameLabel_->font()).elidedText(name_, Qt::ElideRight, nameLabel_->width()));
    expandButton_->setAccessibleName(name_);
    expandButton_->setAccessibleDescription(expanded_ ? QStringLiteral("Aufgeklappt") : QStringLiteral("Zugeklappt"));
    const QString add = QStringLiteral("Neues Meeting in ") + name_;
    addButton_->setAccessibleName(add);
    addButton_->setToolTip(add);
    // At opacity 0 the button can still be reached with Tab, and that focus then makes the plus
    // appear.
    plus_->setOpacity(addSymbolShown() ? 1.0 : 0.0);
    // Needed because paintEvent depends on targeted_, which changes no child widget.
    update();
}

void ProjectSidebarLabel::paintEvent(QPaintEvent*) {
    // Untargeted rows paint nothing, so the parent's background shows through.
    if (!targeted_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor tint = MeetingTheme::colour(MeetingTheme::Colour::accent, this);
    // The accent colour at 18% alpha, drawn as a rectangle with 6-pixel rounded corners over the
    // whole row.
    tint.setAlphaF(0.18f);
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

void ProjectSidebarLabel::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    render();
    QWidget::enterEvent(event);
}

void ProjectSidebarLabel::leaveEvent(QEvent* event) {
    hovered_ = false;
    render();
    QWidget::leaveEvent(event);
}

bool ProjectSidebarLabel::eventFilter(QObject* watched, QEvent* event) {
    // A resize of the name label elides the name again to the new width. The filter returns the
    // base result, so no event is consumed.
    if (watched == nameLabel_ && event->type() == QEvent::Resize) render();
    if (watched == addButton_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // True on FocusIn and false on FocusOut.
        plusFocused_ = event->type() == QEvent::FocusIn;
        render();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace varnelo
