/*
 * Paints every kind of sidebar row and tells the list where the buttons inside a row lie, through
 * static geometry functions that painting, tool tips and the accessible row share. contentRect is
 * the base: it strips the list padding, the project indent and the spacing between rows.
 * buttonRect and the paint paths build on it, so changing it moves drawing and hit areas together.
 * Project rows are painted by configuring the one hidden label in stamp_ for that row and
 * rendering it into a pixmap; the hover reaches it through hovered_, which setHovered sets. Row
 * heights are measured once per kind.
 */
#include "VarneloApp/ui/workspace/SidebarRowDelegate.hpp"

#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/MeetingProject.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/workspace/ProjectSidebarLabel.hpp"
#include "VarneloApp/ui/workspace/SidebarListModel.hpp"
#include "VarneloApp/ui/parts/SymbolImage.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QLayout>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <array>

namespace varnelo {
namespace {

using Kind = SidebarRow::Kind;
using TextStyle = MeetingTheme::TextStyle;

// Pixel metrics shared by heightOf, buttonRect and the paint paths. Changing one moves both a
// row's height and where its text and buttons sit.
constexpr int headingAbove = 8;
constexpr int headingBelow = 2;
constexpr int projectsHeaderAbove = 18;
constexpr int headerButton = 24;
constexpr int addButton = 22;
constexpr int recordingDot = 6;
constexpr int previewWidth = 280;

// Fonts derive from the application font, so the text sizes follow the system font.
QFont fontOf(TextStyle style, QFont::Weight weight = QFont::Normal) {
    return MeetingTheme::font(style, QApplication::font(), weight);
}

// The platform's third level of text: the primary colour faded well below the secondary one.
QColor tertiary(const QWidget* widget) { return MeetingTheme::primary(widget, 0.32); }

QColor secondary(const QWidget* widget) { return MeetingTheme::colour(MeetingTheme::Colour::secondary, widget); }

const SidebarRow& rowOf(const QModelIndex& index) {
    // The index must belong to a SidebarListModel whose row() is non-null for it; the result is
    // dereferenced without a check.
    return *static_cast<const SidebarListModel*>(index.model())->row(index);
}

void drawText(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, const QColor& colour,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    painter->setFont(font);
    painter->setPen(colour);
    // Text wider than the rectangle ends in an ellipsis rather than wrapping.
    painter->drawText(rect, alignment, QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()));
}

// A symbol as tall as a line of `font`, centred on `centreY`; returns its width.
int drawSymbol(QPainter* painter, Symbol symbol, int left, int centreY, const QFont& font, const QColor& colour,
               qreal devicePixelRatio) {
    const int size = QFontMetrics(font).height();
    // For a 17-pixel line, the top edge is centreY - 8, so the symbol spans centreY - 8 to centreY
    // + 8. The pixmap is requested at the device ratio so it stays sharp on high-density screens.
    painter->drawPixmap(left, centreY - size / 2, SymbolImage::pixmap(symbol, size, colour, devicePixelRatio));
    return size;
}

Symbol symbolOf(const MeetingEntry& meeting) { return meeting.pinned ? Symbol::pin : Symbol::waveform; }

// Tool tips read text that looks like markup as markup: a project's name is escaped, so it
// shows as typed.
QString plainToolTip(const QString& text) { return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>"); }

}  // namespace

SidebarRowDelegate::SidebarRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent), stamp_(std::make_unique<ProjectSidebarLabel>(QString(), false, false)) {}

SidebarRowDelegate::~SidebarRowDelegate() = default;

QRect SidebarRowDelegate::contentRect(const QRect& itemRect, const QModelIndex& index) {
    const int indent = rowOf(index).indented ? projectIndent : 0;
    // Example: an indented item from x 0 to 299 and 40 high gives content from x 26 to 287 and 36
    // high. The 4 trimmed off the bottom is the visible gap between rows.
    return itemRect.adjusted(listPadding + indent, 0, -listPadding, -spacing);
}

QRect SidebarRowDelegate::buttonRect(const QRect& itemRect, const QModelIndex& index) {
    const QRect content = contentRect(itemRect, index);
    switch (rowOf(index).kind) {
        case Kind::project:
            // The label's add button: at its trailing edge inside 4 of padding, centred.
            return {content.right() - 4 - addButton + 1, content.center().y() - addButton / 2, addButton, addButton};
        case Kind::projectsHeader:
            // The header's button is not centred: it sits below the same top gap of 18 that
            // paintProjectsHeader leaves above the header text.
            return {content.right() - 4 - headerButton + 1, content.top() + projectsHeaderAbove, headerButton,
                    headerButton};
        // An empty rectangle contains no point, so helpEvent never shows a tip for these rows.
        default: return {};
    }
}

// The heights depend on the kind of row alone: measured once, as the list asks for every row
// after every keystroke of the search.
int SidebarRowDelegate::heightOf(SidebarRow::Kind kind) {
    // The static is initialised once, on the first call, reading the fonts at that moment, so a
    // later change of the application font leaves the heights as they were. Each kind's underlying
    // value serves directly as the index, so the array size must match the number of kinds; at()
    // throws for anything outside it.
    static const std::array<int, 6> heights = [] {
        const auto lineHeight = [](TextStyle style) { return QFontMetrics(fontOf(style)).height(); };
        std::array<int, 6> measured{};
        measured[static_cast<std::size_t>(Kind::heading)] = headingAbove + lineHeight(TextStyle::caption) + headingBelow;
        measured[static_cast<std::size_t>(Kind::emptySection)] = 10 + lineHeight(TextStyle::callout) + 10;
        measured[static_cast<std::size_t>(Kind::emptyProject)] = 6 + lineHeight(TextStyle::caption) + 6;
        measured[static_cast<std::size_t>(Kind::meeting)] = meetingHeight;
        measured[static_cast<std::size_t>(Kind::project)] = meetingHeight;
        measured[static_cast<std::size_t>(Kind::projectsHeader)] = projectsHeaderAbove + headerButton;
        // Adding spacing here and trimming it again in contentRect gives back exactly the measured
        // content: a meeting row is 40 tall, with 36 of content.
        for (int& height : measured) height += spacing;
        return measured;
    }();
    return heights.at(static_cast<std::size_t>(kind));
}

QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Width follows the view; height depends only on the row's kind.
    return {option.rect.width(), heightOf(rowOf(index).kind)};
}

void SidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto& model = *static_cast<const SidebarListModel*>(index.model());
    const SidebarRow& row = *model.row(index);
    const QRect rect = contentRect(option.rect, index);
    const QWidget* widget = option.widget;
    // The row the keyboard acts on.
    const bool keyboardOnRow = (option.state & QStyle::State_HasFocus) && (index.flags() & Qt::ItemIsEnabled) &&
                               widget != nullptr && widget->hasFocus();
    // save and restore bracket every pen, brush, font and hint change the helpers make, so none of
    // them leaks into the next row's paint.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QString text = QString::fromStdString(row.text);
    switch (row.kind) {
        case Kind::heading:
            drawText(painter, rect.adjusted(4, headingAbove, -4, -headingBelow), text,
                     fontOf(TextStyle::caption, QFont::DemiBold), secondary(widget));
            break;
        case Kind::emptySection:
            drawText(painter, rect.adjusted(10, 10, -10, -10), text, fontOf(TextStyle::callout), tertiary(widget));
            break;
        case Kind::emptyProject:
            drawText(painter, rect.adjusted(26, 6, 0, -6), text, fontOf(TextStyle::caption), tertiary(widget));
            break;
        // Meeting rows rely on model.meeting being non-null, and paintProject relies on the same
        // for model.project.
        case Kind::meeting: paintMeeting(painter, rect, *model.meeting(index), model, widget); break;
        // The header receives the full item rectangle, because it derives contentRect and
        // buttonRect from it itself.
        case Kind::projectsHeader: paintProjectsHeader(painter, option.rect, index, widget); break;
        case Kind::project: paintProject(painter, rect, index, model, keyboardOnRow); break;
    }
    // The focus ring is drawn last, over whatever the row painted, including the project label's
    // picture.
    if (keyboardOnRow) {
        painter->setPen(QPen(MeetingTheme::colour(MeetingTheme::Colour::accent, widget), 1.5));
        painter->setBrush(Qt::NoBrush);
        // The inset of half the 1.5 pen width keeps the stroke entirely inside the content
        // rectangle instead of clipped at its edges.
        painter->drawRoundedRect(QRectF(rect).adjusted(0.75, 0.75, -0.75, -0.75), 7, 7);
    }
    painter->restore();
}

void SidebarRowDelegate::paintMeeting(QPainter* painter, const QRect& rect, const MeetingEntry& meeting,
                                      const SidebarListModel& model, const QWidget* widget) const {
    painter->setPen(Qt::NoPen);
    // The highlight spans the whole row; a row that is not selected stays clear.
    if (model.isSelected(meeting)) {
        painter->setBrush(MeetingTheme::primary(widget, 0.14));
        painter->drawRoundedRect(QRectF(rect), 7, 7);
    }
    const QRect inner = rect.adjusted(10, 0, -10, 0);
    const QFont font = fontOf(TextStyle::callout);
    // Without a widget, symbols are made at a ratio of 1.
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    const int symbol = drawSymbol(painter, symbolOf(meeting), inner.left(), inner.center().y(), font,
                                  secondary(widget), ratio);
    int right = inner.right();
    if (model.isRecording(meeting)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(MeetingTheme::colour(MeetingTheme::Colour::red, widget));
        painter->drawEllipse(QRectF(right - recordingDot + 1, inner.center().y() - recordingDot / 2.0 + 0.5, recordingDot,
                                    recordingDot));
        // The dot takes its 6 pixels plus 8 of gap before the title, moving the title's right edge
        // left by 14.
        right -= recordingDot + 8;
    }
    // Example: inner from x 22 to 277 with a 17-pixel symbol gives a title starting at 47 and 231
    // wide, ending at 277. With a recording dot it is 217 wide. The +1 turns QRect's inclusive
    // right edge into a width.
    const QRect title(inner.left() + symbol + 8, inner.top(), right - inner.left() - symbol - 8 + 1, inner.height());
    drawText(painter, title, QString::fromStdString(meeting.title), font,
             MeetingTheme::colour(MeetingTheme::Colour::label, widget));
}

void SidebarRowDelegate::paintProjectsHeader(QPainter* painter, const QRect& itemRect, const QModelIndex& index,
                                             const QWidget* widget) const {
    const QRect line = contentRect(itemRect, index).adjusted(4, projectsHeaderAbove, -4, 0);
    drawText(painter, line, QString::fromStdString(rowOf(index).text), fontOf(TextStyle::caption, QFont::DemiBold),
             secondary(widget));
    const QRect button = buttonRect(itemRect, index);
    const int size = 14;
    const QColor colour = MeetingTheme::colour(MeetingTheme::Colour::label, widget);
    // A 14-pixel plus symbol centred on the button rectangle.
    painter->drawPixmap(button.center().x() - size / 2 + 1, button.center().y() - size / 2 + 1,
                        SymbolImage::pixmap(Symbol::plus, size, colour, widget ? widget->devicePixelRatioF() : 1.0));
}

// The shared project label, drawn from one hidden instance set to this row's state.
void SidebarRowDelegate::paintProject(QPainter* painter, const QRect& rect, const QModelIndex& index,
                                      const SidebarListModel& model, bool keyboardOnRow) const {
    const MeetingProject& project = *model.project(index);
    ProjectSidebarLabel& stamp = *stamp_;
    // The label is resized to this row's content on every paint. Activating the layout places its
    // children for that size before render() below.
    stamp.resize(rect.size());
    if (QLayout* layout = stamp.layout()) layout->activate();
    // The label follows the pointer through its enter and leave events.
    if (hovered_ == QPersistentModelIndex(index)) {
        QEnterEvent enter{QPointF(), QPointF(), QPointF()};
        QApplication::sendEvent(&stamp, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&stamp, &leave);
    }
    // The keyboard's "+" on the row presses the add button: the row's focus stands for the button's.
    QFocusEvent focus(keyboardOnRow ? QEvent::FocusIn : QEvent::FocusOut);
    // addButton() is used without a null check.
    QApplication::sendEvent(stamp.addButton(), &focus);
    // Name, drop target and expansion are set on every paint, because the one label still holds
    // whatever the previous row left in it.
    stamp.setName(QString::fromStdString(project.name));
    stamp.setTargeted(model.isDropTarget(project));
    stamp.setExpanded(rowOf(index).expanded);
    // Drawn into a picture of its own first: drawn straight into the list's painter, the label
    // would land where the list's viewport lies in the window, not where the row is.
    const qreal ratio = painter->device()->devicePixelRatioF();
    // The pixmap is sized in device pixels: 260 by 36 at ratio 2 becomes 520 by 72, and it is
    // drawn back at logical size.
    QPixmap picture(rect.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    // The label's own render() (its redraw) hides the widget's drawing into a device.
    static_cast<QWidget&>(stamp).render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    painter->drawPixmap(rect.topLeft(), picture);
}

bool SidebarRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    // Other help events, such as What's This, go to the base class.
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const auto& model = *static_cast<const SidebarListModel*>(index.model());
    // Tips appear only over a row's button, using the model's button text. Anywhere else, and on
    // rows without a button, the tip is empty.
    const QString tip = buttonRect(option.rect, index).contains(event->pos()) ? model.buttonText(index) : QString();
    if (tip.isEmpty()) {
        // Hiding explicitly removes a tip left over from a button, and ignoring the event marks it
        // as unhandled for the view.
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    // Passing the button rectangle keeps the tip up only while the pointer stays inside it.
    QToolTip::showText(event->globalPos(), plainToolTip(tip), view, buttonRect(option.rect, index));
    return true;
}

QPixmap SidebarRowDelegate::dragPreview(const MeetingEntry& meeting, const QWidget* widget) {
    const QFont font = fontOf(TextStyle::callout);
    const QFontMetrics metrics(font);
    const int symbol = metrics.height();
    // Room for the title: 280 minus 24 of padding, the symbol and the 8-pixel gap. A 17-pixel
    // symbol leaves 231.
    const int textRoom = previewWidth - 24 - symbol - 8;
    const QString title = metrics.elidedText(QString::fromStdString(meeting.title), Qt::ElideRight, textRoom);
    // Short titles shrink the preview, and 280 caps it. A title 100 wide with a 17-pixel line
    // gives 149 by 35.
    const QSize size(std::min(previewWidth, 24 + symbol + 8 + metrics.horizontalAdvance(title)), 18 + metrics.height());
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(MeetingTheme::colour(MeetingTheme::Colour::sidebar, widget));
    painter.drawRoundedRect(QRectF(QPointF(), size), 8, 8);
    const int centre = size.height() / 2;
    // The symbol sits 12 in, half the horizontal padding, centred vertically.
    drawSymbol(&painter, symbolOf(meeting), 12, centre, font, secondary(widget), ratio);
    drawText(&painter, QRect(12 + symbol + 8, 0, textRoom, size.height()), title, font,
             MeetingTheme::colour(MeetingTheme::Colour::label, widget));
    return pixmap;
}

}  // namespace varnelo
