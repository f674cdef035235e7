#pragma once

#include "VarneloApp/capture/MicrophoneEnumerator.hpp"
#include "VarneloApp/support/Executor.hpp"

namespace varnelo::test {

// Answers with `list` (or `error`) in a task posted to the main executor.
class FakeMicrophoneEnumerator final : public MicrophoneEnumerator {
public:
    explicit FakeMicrophoneEnumerator(Executor& main) : main_(main) {}

    void microphones(Handler done) override {
        main_.post([this, done = std::move(done)] { done(list, error); });
        ++requests;
    }

    std::vector<MicrophoneChoice> list;
    std::exception_ptr error;
    int requests = 0;

private:
    Executor& main_;
};

}  // namespace varnelo::test
