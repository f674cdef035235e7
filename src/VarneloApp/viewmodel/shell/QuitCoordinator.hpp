#pragma once

#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/support/Executor.hpp"
#include "VarneloApp/viewmodel/shell/QuitDecision.hpp"
#include "VarneloApp/viewmodel/ports/QuitQuestions.hpp"
#include "VarneloApp/viewmodel/shell/QuitReply.hpp"

#include <functional>
#include <memory>

namespace varnelo {

class RecorderViewModel;

// The one place every quit request of the app goes through: the menus, the tray, closing the
// main window without a tray, termination signals and the session manager. It answers each
// request now, cancel or later; a request answered later is finished on the main thread (the
// start cancelled and waited for, the preview switched off, the recording stopped and sealed,
// the library's writes waited for) and then answered exactly once. While one is finishing, further requests change nothing.
//
// It holds the view model weakly between requests (the application owns it) and strongly
// while it finishes one, so the recording is sealed before the answer.
class QuitCoordinator {
public:
    using Answer = std::function<void(bool quit)>;

    QuitCoordinator(Executor& main, QuitQuestions& questions);

    // The main window's content appeared with this view model.
    void attach(std::weak_ptr<RecorderViewModel> model) { model_ = std::move(model); }

    // One quit request. `now`: quit at once; `cancel`: keep running; `later`: `answer` is
    // called exactly once, on the main thread, after this call returned. While a request is
    // finishing, a further one gets `later` and its `answer` is never called: the request
    // already under way answers for it.
    QuitReply request(Answer answer);
    // A request that must not be dropped (a termination signal): refused while the recorder is
    // busy, it is made again as soon as the recorder is no longer busy; `answer` then follows
    // the request's own end (with true at once when nothing is left to finish). A further one
    // while the first waits changes nothing and is never answered.
    QuitReply insist(Answer answer);
    bool isFinishing() const { return finishing_; }

    // The process ends: local processing is shut down (timers, worker input, worker).
    void terminating();

private:
    void finish(const std::shared_ptr<RecorderViewModel>& model);
    void stopAndAnswer(const std::shared_ptr<RecorderViewModel>& model);
    void answer(bool quit);
    void deliver(bool quit);
    void retryInsisting();

    Executor& main_;
    QuitQuestions& questions_;
    std::weak_ptr<RecorderViewModel> model_;
    bool finishing_ = false;
    Answer answer_;
    // The refused request that is made again once the recorder is no longer busy.
    Answer insisting_;
    ChangeObservers::Subscription busyEnds_;
};

}  // namespace varnelo
