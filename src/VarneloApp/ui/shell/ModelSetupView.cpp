/*
 * Builds the window-modal set-up dialog and keeps it a view of the controller's state. Every
 * controller change calls refresh, which renders the state and then shows or hides the dialog by
 * `isPresented`. Rendering rebuilds the model rows only when the list of model ids changes. It
 * then marks each row from the completed set, shows the progress or a paused note and the error
 * text, and picks a button set from running, ready, paused and error. The buttons, Escape and the
 * window's close button only call the controller (start, pause, setPresented(false)); the dialog's
 * visibility is set only in refresh.
 */
#include "VarneloApp/ui/shell/ModelSetupView.hpp"

#include "VarneloApp/processing/ByteCountText.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/shell/SetupSymbol.hpp"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace varnelo {
namespace {

using TextStyle = MeetingTheme::TextStyle;

// Serves as the fixed width and as the width the sheet's height is measured for after each render.
constexpr int sheetWidth = 490;
constexpr int padding = 28;
constexpr int spacing = 20;

QPushButton* button(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // Return presses only the button this sheet names as default, never the focused one.
    button->setAutoDefault(false);
    return button;
}

int progressValue(const ModelSetupState& state) {
    // A total below one byte is treated as one, so the division never divides by zero; with
    // nothing known and nothing received the bar sits at 0.
    const double total = state.totalBytes() < 1 ? 1.0 : static_cast<double>(state.totalBytes());
    const double fraction = std::clamp(static_cast<double>(state.receivedBytes()) / total, 0.0, 1.0);
    // Rounds to the nearest step: half of the total gives 0.5 × 10000 = 5000, and a fraction of
    // 0.12345 gives 1234.5 + 0.5, truncated to 1235.
    return static_cast<int>(fraction * ModelSetupView::progressSteps + 0.5);
}

}  // namespace

ModelSetupView::ModelSetupView(ModelSetupController& setup, QWidget* parent) : QDialog(parent), setup_(setup) {
    setWindowTitle(QStringLiteral("Lokale Modelle"));
    // Like a sheet: the window below waits until the sheet is closed.
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);

    symbol_ = new SetupSymbol(SetupSymbol::Shape::arrowDownCircle, 32, this);
    title_ = MeetingTheme::label({}, TextStyle::title2, this);
    auto* description = MeetingTheme::label(
        QStringLiteral("Für Transkription, Sprechererkennung und Zusammenfassungen benötigt die App drei lokale Modelle. "
                       "Einmalig etwa 3,35 GB herunterladen, danach offline arbeiten."),
        TextStyle::body, this);
    description->setWordWrap(true);
    MeetingTheme::makeSecondary(description);

    auto* modelBox = new QFrame(this);
    modelBox_ = modelBox;
    modelBox->setObjectName(QStringLiteral("modelList"));
    const QColor primary = palette().color(QPalette::WindowText);
    // The box is tinted with the window text colour at alpha 10 of 255, so it darkens a light
    // sheet and lightens a dark one; the colour is read once, here.
    modelBox->setStyleSheet(QStringLiteral("#modelList { background-color: rgba(%1, %2, %3, 10); border-radius: 10px; }")
                                .arg(primary.red())
                                .arg(primary.green())
                                .arg(primary.blue()));
    modelList_ = new QVBoxLayout(modelBox);
    modelList_->setContentsMargins(16, 16, 16, 16);
    modelList_->setSpacing(14);

    // One box, so the hidden bar leaves no gap of its own.
    progressBox_ = new QWidget(this);
    progressBar_ = new QProgressBar(progressBox_);
    progressBar_->setRange(0, progressSteps);
    progressBar_->setTextVisible(false);
    progressCaption_ = MeetingTheme::label({}, TextStyle::callout, progressBox_);
    MeetingTheme::makeSecondary(progressCaption_);
    auto* progress = new QVBoxLayout(progressBox_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(6);
    progress->addWidget(progressBar_);
    progress->addWidget(progressCaption_);
    pausedText_ = MeetingTheme::label(QStringLiteral("Download pausiert. Bereits geladene Daten bleiben erhalten."),
                                    TextStyle::callout, this);
    pausedText_->setWordWrap(true);
    MeetingTheme::makeSecondary(pausedText_);
    errorText_ = MeetingTheme::label({}, TextStyle::callout, this);
    errorText_->setWordWrap(true);
    // The error can be selected, so its text can be copied.
    errorText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette errorPalette = errorText_->palette();
    errorPalette.setColor(QPalette::WindowText, MeetingTheme::colour(MeetingTheme::Colour::red, this));
    errorText_->setPalette(errorPalette);

    auto* footer = MeetingTheme::label(QStringLiteral("Die Modelle werden von Hugging Face geladen und auf Integrität geprüft. "
                                                    "Audio, Transkripte und Notizen bleiben auf deinem Computer."),
                                     TextStyle::caption, this);
    footer->setWordWrap(true);
    MeetingTheme::makeSecondary(footer);

    // Its text depends on whether a run is going on and is set in renderButtons.
    closeButton_ = button({}, this);
    pauseButton_ = button(QStringLiteral("Pausieren"), this);
    repairButton_ = button(QStringLiteral("Prüfen und reparieren"), this);
    doneButton_ = button(QStringLiteral("Fertig"), this);
    retryButton_ = button(QStringLiteral("Erneut versuchen"), this);
    downloadButton_ = button(QStringLiteral("Modelle herunterladen"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(closeButton_);
    buttons->addStretch(1);
    // All five right-hand buttons sit in the row, but renderButtons shows only the set that fits
    // the state.
    for (QPushButton* right : {pauseButton_, repairButton_, doneButton_, retryButton_, downloadButton_}) buttons->addWidget(right);

    layout->addWidget(symbol_);
    layout->addWidget(title_);
    layout->addWidget(description);
    layout->addWidget(modelBox);
    layout->addWidget(progressBox_);
    layout->addWidget(pausedText_);
    layout->addWidget(errorText_);
    layout->addWidget(footer);
    layout->addLayout(buttons);

    connect(closeButton_, &QPushButton::clicked, this, [this] { setup_.setPresented(false); });
    connect(doneButton_, &QPushButton::clicked, this, [this] { setup_.setPresented(false); });
    connect(pauseButton_, &QPushButton::clicked, this, [this] { setup_.pause(); });
    // Repair, retry and download all call the same start on the controller; only the button's
    // label differs by state.
    for (QPushButton* starter : {repairButton_, retryButton_, downloadButton_}) {
        connect(starter, &QPushButton::clicked, this, [this] { setup_.start(); });
    }
    subscription_ = setup_.observe([this] { refresh(); });
    refresh();
}

void ModelSetupView::refresh() {
    render(setup_.state());
    // Rendering comes before showing, so the dialog appears with the current content and height.
    setVisible(setup_.state().isPresented);
}

void ModelSetupView::render(const ModelSetupState& state) {
    const bool ready = state.ready();
    symbol_->setShape(ready ? SetupSymbol::Shape::checkmarkCircle : SetupSymbol::Shape::arrowDownCircle,
                      MeetingTheme::colour(MeetingTheme::Colour::secondary, this));
    title_->setText(ready ? QStringLiteral("Lokale KI ist bereit") : QStringLiteral("Tessivo einrichten"));
    buildModelRows(state);
    for (const ModelRow& row : rows_) {
        const bool done = state.completed.contains(row.id);
        // A finished model gets a filled green check; any other model gets an empty grey circle.
        row.symbol->setShape(done ? SetupSymbol::Shape::checkmarkCircleFill : SetupSymbol::Shape::circle,
                             done ? MeetingTheme::colour(MeetingTheme::Colour::green, this) : MeetingTheme::colour(MeetingTheme::Colour::secondary, this));
    }
    renderProgress(state);
    errorText_->setVisible(state.error.has_value());
    errorText_->setText(state.error ? QString::fromStdString(*state.error) : QString());
    renderButtons(state);
    // Wrapped texts need the height for the sheet's width; more would spread as gaps.
    resize(sheetWidth, layout()->totalHeightForWidth(sheetWidth));
}

void ModelSetupView::buildModelRows(const ModelSetupState& state) {
    // Comparing both ranges also compares their lengths, so the rows are kept only for the same
    // ids in the same order, and no symbol or label is recreated on each progress tick.
    const bool same = std::equal(rows_.begin(), rows_.end(), state.models.begin(), state.models.end(),
                                 [](const ModelRow& row, const InstallableModel& model) { return row.id == model.id; });
    if (same) return;
    // takeAt(0) returns null once the list is empty, which ends the loop; each item is one row
    // layout holding a symbol, a title, a stretch and a size.
    while (QLayoutItem* item = modelList_->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* part = row->takeAt(0)) {
                // The stretch item has no widget, and deleting a null pointer does nothing.
                delete part->widget();
                delete part;
            }
        }
        delete item->widget();
        delete item;
    }
    rows_.clear();
    for (const InstallableModel& model : state.models) {
        auto* row = new QHBoxLayout;
        // Parented to the model box, so the widgets are also freed with the sheet.
        auto* symbol = new SetupSymbol(SetupSymbol::Shape::circle, 16, modelBox_);
        auto* title = MeetingTheme::label(QString::fromStdString(model.title()), TextStyle::body, modelBox_);
        auto* size = MeetingTheme::label(QString::fromStdString(byteCountText(model.size)), TextStyle::body, modelBox_);
        MeetingTheme::makeSecondary(size);
        row->addWidget(symbol);
        row->addWidget(title);
        row->addStretch(1);
        row->addWidget(size);
        modelList_->addLayout(row);
        // Widgets added to a shown sheet stay hidden until they are shown themselves.
        for (QWidget* part : {static_cast<QWidget*>(symbol), static_cast<QWidget*>(title), static_cast<QWidget*>(size)}) part->show();
        // Stores ids in the order of `state.models`, which the equality check above relies on.
        rows_.push_back({model.id, symbol});
    }
}

void ModelSetupView::renderProgress(const ModelSetupState& state) {
    progressBox_->setVisible(state.isRunning);
    pausedText_->setVisible(!state.isRunning && state.paused);
    if (!state.isRunning) return;
    // The bar and caption only change during a run; when idle they keep their last values behind
    // the hidden box.
    progressBar_->setValue(progressValue(state));
    // The caption shows the checking text while the current model is being verified; otherwise it
    // shows the received byte count against the fixed total in the text.
    progressCaption_->setText(state.current && state.current->checking
                                  ? QStringLiteral("Modell wird geprüft …")
                                  : QString::fromStdString(byteCountText(state.receivedBytes())) +
                                        QStringLiteral(" von 3,35 GB geladen"));
}

void ModelSetupView::renderButtons(const ModelSetupState& state) {
    const bool ready = state.ready();
    // Retry is shown for an idle, unready set-up that was paused or failed; download for an idle,
    // unready one with neither, for example a first start.
    const bool retry = !state.isRunning && !ready && (state.paused || state.error);
    const bool download = !state.isRunning && !ready && !retry;
    closeButton_->setText(state.isRunning ? QStringLiteral("Im Hintergrund weiterladen") : QStringLiteral("Schließen"));
    pauseButton_->setVisible(state.isRunning);
    repairButton_->setVisible(!state.isRunning && ready);
    doneButton_->setVisible(!state.isRunning && ready);
    retryButton_->setVisible(retry);
    downloadButton_->setVisible(download);
    // With no models listed, neither button can start anything.
    retryButton_->setEnabled(!state.models.empty());
    downloadButton_->setEnabled(!state.models.empty());
    // Every default flag is cleared first, so during a run no button is default; with auto-default
    // off, Return then presses nothing.
    for (QPushButton* right : {pauseButton_, repairButton_, doneButton_, retryButton_, downloadButton_}) right->setDefault(false);
    if (state.isRunning) return;
    if (ready) {
        doneButton_->setDefault(true);
    } else {
        (retry ? retryButton_ : downloadButton_)->setDefault(true);
    }
}

// Escape only clears the controller's flag; the dialog hides on the refresh that follows, not
// through QDialog's own reject.
void ModelSetupView::reject() {
    setup_.setPresented(false);
}

void ModelSetupView::closeEvent(QCloseEvent* event) {
    // Clears the flag so the controller's state matches the closed window; the installation itself
    // goes on.
    setup_.setPresented(false);
    event->accept();
}

}  // namespace varnelo
