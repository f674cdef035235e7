/*
 * Tests CancellationSource and its tokens: a handler registered with onCancel runs once on the
 * thread that calls cancel, and only while its registration object is alive. A handler registered
 * after cancellation runs immediately inside onCancel, and a default-constructed token never
 * reports cancellation or runs its handlers.
 */
#include "VarneloApp/support/CancellationSource.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace varnelo {
namespace {

TEST(CancellationSource, HandlersRunOnceOnTheCancellingThreadWhileRegistered) {
    CancellationSource source;
    const CancellationToken token = source.token();
    int kept = 0;
    int removed = 0;
    std::thread::id handlerThread;
    const auto keptRegistration = token.onCancel([&] {
        ++kept;
        handlerThread = std::this_thread::get_id();
    });
    {
        // The registration is destroyed at the end of this block, so this handler never runs.
        const auto shortLived = token.onCancel([&] { ++removed; });
    }
    std::thread canceller([&] {
        source.cancel();
        // The second cancel must not run the handlers again.
        source.cancel();
    });
    // The id is read before join, because a joined std::thread reports the default id.
    const std::thread::id cancellerID = canceller.get_id();
    canceller.join();

    EXPECT_TRUE(token.isCancelled());
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(handlerThread, cancellerID);
}

TEST(CancellationSource, LateHandlerRunsAtOnceAndDefaultTokenNeverCancels) {
    CancellationSource source;
    source.cancel();
    bool ran = false;
    const auto registration = source.token().onCancel([&] { ran = true; });
    EXPECT_TRUE(ran);

    const CancellationToken never;
    bool neverRan = false;
    const auto none = never.onCancel([&] { neverRan = true; });
    EXPECT_FALSE(never.isCancelled());
    EXPECT_FALSE(neverRan);
}

}  // namespace
}  // namespace varnelo
