#pragma once

#include <functional>

namespace varnelo {

// The question the quit handling asks the user when the audio source could not be stopped
// cleanly. The answer arrives later, on the main thread, exactly once.
class QuitQuestions {
public:
    virtual ~QuitQuestions() = default;

    // "Audioquelle konnte nicht vollständig beendet werden": `answer` with true only when the
    // user chose "App trotzdem beenden"; every other way of ending the question keeps the app.
    virtual void confirmQuitAfterAudioFailure(std::function<void(bool quit)> answer) = 0;
};

}  // namespace varnelo
