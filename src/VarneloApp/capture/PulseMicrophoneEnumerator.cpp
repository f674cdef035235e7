/*
 * Lists the sound server's microphones by asking for all sources and keeping those that monitor no
 * sink. The first callback given to controlConnected receives a connection and fills a shared
 * list. The second receives an exception_ptr and passes `done` either the list or, on error, an
 * empty one.
 */
#include "VarneloApp/capture/PulseMicrophoneEnumerator.hpp"

#include "VarneloApp/capture/CaptureEnvironment.hpp"
#include "VarneloApp/capture/PulseConnection.hpp"

#include <pulse/introspect.h>

#include <memory>
#include <utility>

namespace varnelo {

namespace {

// Runs once per source and once more with endOfList set. Monitor sources are skipped, and a source
// without a description uses its name twice.
void collectMicrophone(pa_context*, const pa_source_info* info, int endOfList, void* list) {
    if (endOfList != 0 || info == nullptr || info->monitor_of_sink != PA_INVALID_INDEX) return;
    static_cast<std::vector<MicrophoneChoice>*>(list)->push_back(
        {info->name, info->description != nullptr ? info->description : info->name});
}

// Blocks on the sound server.
std::vector<MicrophoneChoice> listedMicrophones(PulseConnection& connection) {
    std::vector<MicrophoneChoice> list;
    const PulseConnection::Lock lock(connection);
    connection.await(pa_context_get_source_info_list(connection.context(), &collectMicrophone, &list));
    return list;
}

}  // namespace

void PulseMicrophoneEnumerator::microphones(Handler done) {
    // Shared because both lambdas use it: one fills it, the other hands it on.
    auto list = std::make_shared<std::vector<MicrophoneChoice>>();
    environment_.controlConnected(
        [list](const std::shared_ptr<PulseConnection>& connection) { *list = listedMicrophones(*connection); },
        [list, done = std::move(done)](std::exception_ptr error) {
            done(error ? std::vector<MicrophoneChoice>{} : std::move(*list), error);
        });
}

}  // namespace varnelo
