#pragma once

#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/MeetingSession.hpp"
#include "support/TempDirectory.hpp"

namespace varnelo::test {

inline MeetingSession consentedSession(const Uuid& id) {
    return MeetingSession(id, "Wochenrunde", "firefox-esr", std::nullopt, true);
}

// A chunk store on "Meetings" in a private folder, with one session created.
struct StoreWithSession {
    explicit StoreWithSession(const Uuid& session) : sessionID(session) {
        store.createSession(consentedSession(sessionID));
    }
    std::filesystem::path sessionFolder() const { return store.sessionDirectory(sessionID); }

    TempDirectory folder;
    DurableChunkStore store{folder / "Meetings"};
    Uuid sessionID;
};

}  // namespace varnelo::test
