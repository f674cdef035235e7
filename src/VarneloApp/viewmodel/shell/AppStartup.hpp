#pragma once

#include <functional>
#include <memory>

namespace varnelo {

class ModelSetupController;
class RecorderViewModel;

// The start task of the main window, run each time its content appears: it lets processing
// look for work once a model installation completes, opens the set-up sheet while models are
// missing, then recovers unfinished recordings (once per launch) and lists the capture
// sources. Each step runs whatever the earlier ones found; they report their own problems.
class AppStartup {
public:
    static void run(const std::shared_ptr<RecorderViewModel>& model, ModelSetupController& setup,
                    std::function<void()> done = {});
};

}  // namespace varnelo
