/*
 * Builds the header of a meeting's pane from MeetingDetail::header(): a large selectable title
 * with pin and actions buttons, an info line, and a project line with a folder symbol. Render
 * copies texts and visibility on each call, but repaints the button icons only when the pinned
 * flag changes; a palette change also repaints them. The actions menu is rebuilt from the state's
 * menu entries every time it opens, and each button or menu choice calls back into the state.
 */
#include "VarneloApp/ui/meeting/MeetingHeaderView.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/SymbolImage.hpp"
#include "VarneloApp/ui/parts/SymbolView.hpp"
#include "VarneloApp/viewmodel/meeting/MeetingDetail.hpp"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace varnelo {
namespace {

using TextStyle = MeetingTheme::TextStyle;

// Menu texts read "&" as the mark of a shortcut letter; a user's "&" must stay a character.
QString menuText(const std::string& text) {
    // For example, "R&D" becomes "R&&D", which the menu shows as R&D.
    return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QToolButton* symbolButton(const QString& help, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIconSize({18, 18});
    button->setToolTip(help);
    // The tooltip doubles as the name a screen reader reads, since these buttons carry only an
    // icon.
    button->setAccessibleName(help);
    return button;
}

}  // namespace

MeetingHeaderView::MeetingHeaderView(MeetingDetail& state, QWidget* parent) : QWidget(parent), state_(state) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(makeTitleRow());
    info_ = MeetingTheme::label({}, TextStyle::caption, this);
    MeetingTheme::makeSecondary(info_);
    column->addWidget(info_);
    column->addWidget(makeProjectLine());
    // Runs once all widgets exist, because render touches every one of them.
    render();
}

QWidget* MeetingHeaderView::makeTitleRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(row);
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    title_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont large = MeetingTheme::font(TextStyle::body, QApplication::font(), QFont::DemiBold);
    // Scales the body size by 28/13, so a 13 pt body gives a 28 pt title.
    large.setPointSizeF(large.pointSizeF() * 28.0 / 13.0);
    large.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    title_->setFont(large);
    pin_ = symbolButton(QString(), row);
    connect(pin_, &QToolButton::clicked, this, [this] { state_.togglePin(); });
    actions_ = symbolButton(QStringLiteral("Meeting-Aktionen"), row);
    menu_ = new QMenu(actions_);
    // Filling on aboutToShow as well keeps the entries current however the menu comes to open.
    connect(menu_, &QMenu::aboutToShow, this, &MeetingHeaderView::fillMenu);
    connect(actions_, &QToolButton::clicked, this, &MeetingHeaderView::openMenu);
    layout->addWidget(title_, 1, Qt::AlignTop);
    layout->addWidget(pin_, 0, Qt::AlignTop);
    layout->addWidget(actions_, 0, Qt::AlignTop);
    return row;
}

QWidget* MeetingHeaderView::makeProjectLine() {
    project_ = new QWidget(this);
    auto* layout = new QHBoxLayout(project_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    projectName_ = MeetingTheme::label({}, TextStyle::caption, project_);
    MeetingTheme::makeSecondary(projectName_);
    // The folder symbol is as tall as a line of the project name's font.
    folder_ = new SymbolView(Symbol::folder, QFontMetrics(projectName_->font()).height(), project_);
    folder_->setColour(MeetingTheme::Colour::secondary);
    layout->addWidget(folder_);
    layout->addWidget(projectName_);
    layout->addStretch(1);
    return project_;
}

void MeetingHeaderView::render() {
    const MeetingHeader header = state_.header();
    title_->setText(QString::fromStdString(header.title));
    QStringList info{QString::fromStdString(header.date), QString::fromStdString(header.state)};
    if (header.duration) info.append(QString::fromStdString(*header.duration));
    // A date, a state and a duration join as "date   ·   state   ·   duration"; without a duration
    // only the first two appear.
    info_->setText(info.join(QStringLiteral("   ·   ")));
    project_->setVisible(header.project.has_value());
    // With no project, the line is hidden and its name is set to empty text.
    projectName_->setText(QString::fromStdString(header.project.value_or(std::string())));
    pin_->setToolTip(QString::fromStdString(header.pinHelp()));
    pin_->setAccessibleName(pin_->toolTip());
    // Icons are drawn the first time and then only when the pinned flag changes; palette changes
    // repaint them through changeEvent.
    if (painted_ && pinned_ == header.pinned) return;
    pinned_ = header.pinned;
    paintIcons();
}

// Under the button, its right edge at the button's: the pane's right edge is often the window's.
void MeetingHeaderView::openMenu() {
    fillMenu();
    // The menu is filled first so that sizeHint measures the real entries. The x offset is the
    // button's width minus the menu's (for example 30 − 200 = −170), so the right edges line up,
    // and y is the button's height, placing the menu just below.
    menu_->popup(actions_->mapToGlobal(QPoint(actions_->width() - menu_->sizeHint().width(), actions_->height())));
}

void MeetingHeaderView::fillMenu() {
    menu_->clear();
    // A std::function captured by reference lets the lambda call itself for submenus of any depth.
    const std::function<void(QMenu*, const std::vector<MeetingActions::Entry>&)> add =
        [this, &add](QMenu* menu, const std::vector<MeetingActions::Entry>& entries) {
            for (const MeetingActions::Entry& entry : entries) {
                if (entry.separator) {
                    menu->addSeparator();
                } else if (!entry.submenu.empty()) {
                    add(menu->addMenu(menuText(entry.title)), entry.submenu);
                } else {
                    QAction* action = menu->addAction(menuText(entry.title));
                    action->setEnabled(entry.enabled);
                    if (entry.destructive) {
                        action->setIcon(SymbolImage::icon(Symbol::trash, MeetingTheme::colour(MeetingTheme::Colour::red, this)));
                    }
                    // The entry is copied into the connection, so it outlives this call.
                    connect(action, &QAction::triggered, this, [this, entry] { state_.perform(entry); });
                }
            }
        };
    add(menu_, state_.menu());
}

void MeetingHeaderView::paintIcons() {
    painted_ = true;
    const QColor secondary = MeetingTheme::colour(MeetingTheme::Colour::secondary, this);
    // Colours come from the current palette, which is why a palette change repaints the icons.
    pin_->setIcon(SymbolImage::icon(pinned_ ? Symbol::pinFill : Symbol::pin, secondary));
    actions_->setIcon(SymbolImage::icon(Symbol::ellipsis, secondary));
}

void MeetingHeaderView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // pin_ is null before makeTitleRow has run, so an early palette change paints nothing.
    if (event->type() == QEvent::PaletteChange && pin_ != nullptr) paintIcons();
}

}  // namespace varnelo
