/*
 * Builds the workspace's left column as one vertical stack: header, new-meeting button, search
 * row, then a loading label and the meeting list that share the spare height, and a footer. The
 * constructor creates the list model and view in its initialiser, and the make helpers build each
 * row and keep pointers to the controls that the accessors hand out. The search field writes every
 * edit through to the shared Workspace, and the new-meeting button calls into the same state. A
 * subscription to library changes of the view model switches between the loading label and the
 * list, so only one of them is visible.
 */
#include "VarneloApp/ui/workspace/WorkspaceSidebar.hpp"

#include "VarneloApp/ui/parts/MeetingSettingsButton.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/PanelPainter.hpp"
#include "VarneloApp/ui/workspace/SidebarListModel.hpp"
#include "VarneloApp/ui/workspace/SidebarListView.hpp"
#include "VarneloApp/ui/parts/SymbolView.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"
#include "VarneloApp/viewmodel/workspace/Workspace.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace varnelo {
namespace {

using TextStyle = MeetingTheme::TextStyle;

// Buttons that draw nothing themselves: their children are the label.
constexpr const char* plainButton = "border: none; background: transparent; padding: 0;";

// The full line height of the font in pixels, used to size symbols and the clear button so that
// they match the text beside them.
int lineHeight(const QFont& font) { return QFontMetrics(font).height(); }

// The search row's rounded fill: the primary colour at 4 %.
class SearchRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Paints only the rounded fill; Qt paints the row's children over it afterwards.
    void paintEvent(QPaintEvent*) override {
        PanelPainter::paint(*this, MeetingTheme::primary(this, 0.04), MeetingTheme::fieldRadius);
    }
};

}  // namespace

// model_ is declared before list_ in the class, so the model already exists when the view is given
// *model_; with the declarations swapped the view would be given an unset pointer.
WorkspaceSidebar::WorkspaceSidebar(Workspace& state, QWidget* parent)
    : QWidget(parent), state_(state), model_(new SidebarListModel(state, this)), list_(new SidebarListView(*model_, this)) {
    setObjectName(QStringLiteral("workspace-sidebar"));
    // The splitter can drag the column only between 220 and 340 pixels, and sizeHint asks for 260
    // within that range.
    setMinimumWidth(smallestWidth);
    setMaximumWidth(largestWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(makeNewMeetingButton());
    column->addWidget(makeSearchRow());
    // The loading label and the list both get stretch 1, but showLoading hides one of them, so the
    // visible one takes all the spare height and the footer stays at the bottom.
    column->addWidget(makeLoadingLabel(), 1);
    column->addWidget(list_, 1);
    column->addWidget(makeFooter());
    // The Tab key goes in reading order: the list was made before the rows above it.
    QWidget::setTabOrder(clearSearch_, list_);
    // The subscription is kept in a member, and its callback captures this; on every library
    // change it reads the loading flag again.
    libraryLoaded_ = state_.model().observe(RecorderChange::library, [this] { showLoading(); });
    // Runs once directly because the library may already be loading or loaded before any change
    // arrives; without this call the label and the list would both be visible.
    showLoading();
}

QLabel* WorkspaceSidebar::makeLoadingLabel() {
    // Stored in loading_ before the constructor subscribes and calls showLoading, both of which
    // use it.
    loading_ = MeetingTheme::label(QStringLiteral("Wird geladen"), TextStyle::callout, this);
    loading_->setObjectName(QStringLiteral("library-loading"));
    loading_->setAccessibleName(loading_->text());
    loading_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    loading_->setContentsMargins(20, 12, 20, 12);
    MeetingTheme::makeSecondary(loading_);
    return loading_;
}

void WorkspaceSidebar::showLoading() {
    // While the view model reports the library as loading, only the label shows; otherwise only
    // the list shows.
    const bool loading = state_.model().isLibraryLoading();
    loading_->setVisible(loading);
    list_->setVisible(!loading);
}

// The width is fixed at idealWidth, 260, and the height comes from the layout, so the splitter
// starts the column at 260 px.
QSize WorkspaceSidebar::sizeHint() const { return {idealWidth, QWidget::sizeHint().height()}; }

void WorkspaceSidebar::paintEvent(QPaintEvent*) {
    // Fills the whole rect with the sidebar colour resolved for this widget; the children paint
    // over it.
    QPainter(this).fillRect(rect(), MeetingTheme::colour(MeetingTheme::Colour::sidebar, this));
}

QWidget* WorkspaceSidebar::makeHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 24, 20, 20);
    row->setSpacing(8);
    auto* name = MeetingTheme::label(QStringLiteral("Tessivo"), TextStyle::headline, header);
    // The waveform symbol is sized by the title3 line height, not by the headline style of the
    // label beside it.
    row->addWidget(new SymbolView(Symbol::waveform, lineHeight(MeetingTheme::font(TextStyle::title3, font())), header));
    row->addWidget(name);
    row->addStretch(1);
    return header;
}

QWidget* WorkspaceSidebar::makeNewMeetingButton() {
    auto* frame = new QWidget(this);
    auto* margins = new QHBoxLayout(frame);
    margins->setContentsMargins(20, 0, 20, 16);
    newMeeting_ = new QPushButton(frame);
    // The stylesheet removes the button's own frame and fill, so only the symbol and label in its
    // inner layout show.
    newMeeting_->setStyleSheet(QLatin1String(plainButton));
    // No focus ring on this button: the keyboard has Ctrl+N.
    newMeeting_->setFocusPolicy(Qt::NoFocus);
    newMeeting_->setAccessibleName(QStringLiteral("Neues Meeting"));
    const QFont labelFont = MeetingTheme::font(TextStyle::body, font());
    auto* inner = new QHBoxLayout(newMeeting_);
    inner->setContentsMargins(0, 7, 0, 7);
    inner->setSpacing(8);
    inner->addWidget(new SymbolView(Symbol::squareAndPencil, lineHeight(labelFont), newMeeting_));
    auto* text = MeetingTheme::label(QStringLiteral("Neues Meeting"), TextStyle::body, newMeeting_);
    // The label lets mouse events through, so a click on the text reaches the button beneath it
    // and emits clicked.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(text);
    inner->addStretch(1);
    // The body line height plus the inner layout's 7 px top and bottom margins; for a 17 px line
    // that gives 17 + 14 = 31.
    newMeeting_->setMinimumHeight(lineHeight(labelFont) + 14);
    margins->addWidget(newMeeting_);
    // A click only forwards to the shared workspace state, which decides what a new meeting is.
    connect(newMeeting_, &QPushButton::clicked, this, [this] { state_.newMeeting(); });
    return frame;
}

QWidget* WorkspaceSidebar::makeSearchRow() {
    auto* frame = new QWidget(this);
    auto* margins = new QHBoxLayout(frame);
    margins->setContentsMargins(12, 0, 12, 12);
    auto* searchRow = new SearchRow(frame);
    auto* row = new QHBoxLayout(searchRow);
    row->setContentsMargins(9, 9, 9, 9);
    row->setSpacing(8);
    const QFont callout = MeetingTheme::font(TextStyle::callout, font());
    auto* glass = new SymbolView(Symbol::magnifyingglass, lineHeight(callout), searchRow);
    glass->setColour(MeetingTheme::Colour::secondary);
    search_ = new QLineEdit(searchRow);
    search_->setObjectName(QStringLiteral("meeting-search"));
    search_->setAccessibleName(QStringLiteral("Meetings suchen"));
    search_->setPlaceholderText(QStringLiteral("Meetings suchen"));
    search_->setFrame(false);
    search_->setFont(callout);
    // A transparent Base colour lets the SearchRow fill show through the frameless field.
    QPalette clear = search_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    search_->setPalette(clear);
    // Starts from the search already held in the workspace; it is set before textChanged is
    // connected below, so it is not written back through setSearch.
    search_->setText(QString::fromStdString(state_.search()));
    clearSearch_ = new QToolButton(searchRow);
    clearSearch_->setStyleSheet(QLatin1String(plainButton));
    clearSearch_->setAccessibleName(QStringLiteral("Suche löschen"));
    clearSearch_->setToolTip(QStringLiteral("Suche löschen"));
    // Focus comes only from Tab: keyboard users can reach the button, but a click does not take
    // focus away from the field.
    clearSearch_->setFocusPolicy(Qt::TabFocus);
    clearSearch_->setFixedSize(lineHeight(callout), lineHeight(callout));
    auto* clearLayout = new QHBoxLayout(clearSearch_);
    clearLayout->setContentsMargins(2, 2, 2, 2);
    // The mark is 4 px smaller than the square button so that it fits inside the 2 px margins on
    // each side.
    auto* xmark = new SymbolView(Symbol::xmark, lineHeight(callout) - 4, clearSearch_);
    xmark->setColour(MeetingTheme::Colour::secondary);
    clearLayout->addWidget(xmark);
    // Hidden while the search is empty, following the same rule as the textChanged handler below.
    clearSearch_->setVisible(!state_.search().empty());
    row->addWidget(glass);
    row->addWidget(search_, 1);
    row->addWidget(clearSearch_);
    margins->addWidget(searchRow);

    // Every edit, whether typed or from clear(), updates the workspace and shows or hides the
    // clear button using the same text.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        state_.setSearch(text.toStdString());
        clearSearch_->setVisible(!text.isEmpty());
    });
    // clear() emits textChanged with an empty string, so the handler above resets the workspace
    // search and hides this button.
    connect(clearSearch_, &QToolButton::clicked, search_, &QLineEdit::clear);
    return frame;
}

QWidget* WorkspaceSidebar::makeFooter() {
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(6);
    const QFont caption = MeetingTheme::font(TextStyle::caption, font());
    auto* drive = new SymbolView(Symbol::internaldrive, lineHeight(caption), footer);
    drive->setColour(MeetingTheme::Colour::secondary);
    auto* place = MeetingTheme::label(QStringLiteral("Auf diesem Computer"), TextStyle::caption, footer);
    MeetingTheme::makeSecondary(place);
    row->addWidget(drive);
    row->addWidget(place);
    row->addStretch(1);
    // Added after the stretch, so the settings button sits at the right edge.
    row->addWidget(new MeetingSettingsButton(footer));
    return footer;
}

}  // namespace varnelo
