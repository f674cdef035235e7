/*
 * Builds the set-up row: a caption label that takes the spare width, beside an "Abbrechen" button
 * that calls the selection's cancel(). Changes the recorder model reports for recording, preview
 * or messages each redraw the row. The row's visibility and text come only from `SourceSelection`
 * in render(), so it appears and hides by itself rather than through its owner.
 */
#include "VarneloApp/ui/newmeeting/AudioSetupControls.hpp"

#include "VarneloApp/ui/parts/AppButtonStyle.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"
#include "VarneloApp/viewmodel/newmeeting/SourceSelection.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace varnelo {

AudioSetupControls::AudioSetupControls(SourceSelection& sources, QWidget* parent) : QWidget(parent), sources_(sources) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    text_ = MeetingTheme::label(QString(), MeetingTheme::TextStyle::caption, this);
    MeetingTheme::makeSecondary(text_);
    text_->setWordWrap(true);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    AppButtonStyle::apply(cancel_, AppButtonStyle::Look::meetingControl);
    row->addWidget(text_, 1);
    row->addWidget(cancel_);
    connect(cancel_, &QPushButton::clicked, this, [this] { sources_.cancel(); });
    // The subscriptions are kept in a member for the widget's lifetime, one per observed group.
    for (const RecorderChange group : {RecorderChange::recording, RecorderChange::preview, RecorderChange::messages}) {
        subscriptions_.push_back(sources_.model().observe(group, [this] { render(); }));
    }
    // The first drawing happens here rather than waiting for a change to be reported.
    render();
}

void AudioSetupControls::render() {
    setVisible(sources_.showsSetupRow());
    text_->setText(QString::fromStdString(sources_.setupText()));
}

}  // namespace varnelo
