#pragma once

#include "MeetingCore/AudioRemoval.hpp"
#include "MeetingCore/SpeechConfiguration.hpp"
#include "MeetingCore/Uuid.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderContext.hpp"

#include <functional>

namespace varnelo {

class MeetingDrafts;
class RecordingSession;

// The saved audio of a finished meeting: whether it is there, its full files shown, a new
// processing run from it, and moving it alone to the trash.
class MeetingAudio {
public:
    using Done = std::function<void()>;

    MeetingAudio(RecorderContext& context, RecordingSession& recording, MeetingDrafts& drafts)
        : context_(context), recording_(recording), drafts_(drafts) {}

    bool hasAudio(const Uuid& id) const;
    void showFullAudio(const Uuid& id, Done done = {});
    void reprocessAudio(const Uuid& id, Done done = {});
    void trashAudioOnly(const Uuid& id);
    // The user's trash as the audio removal takes it.
    AudioRemoval::TrashOperation desktopTrash() const;

private:
    // The run itself, once the meeting's details are stored.
    void reprocessWith(const Uuid& id, const SpeechConfiguration& configuration, Done done);
    // Lets other long operations run again.
    void endReprocessing(const Done& done);

    RecorderContext& context_;
    RecordingSession& recording_;
    MeetingDrafts& drafts_;
};

}  // namespace varnelo
