#include "AccessibleApplication.hpp"
#include "ApplicationSoundFeed.hpp"
#include "DesktopSession.hpp"
#include "DisplayScreenshot.hpp"
#include "TessivoUser.hpp"
#include "ThreeVoiceConversation.hpp"

#include "support/FileTree.hpp"
#include "support/SoundServer.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;

TEST(EndToEnd, Spike) {
    DesktopSession desktop;
    SoundServer sound;
    TessivoUser user(R"({"title":"Budget und Reisekosten"})", R"({"overview":[],"decisions":[],"tasks":[],"openQuestions":[]})");
    ChildProcess app = user.start(desktop.environment(), sound.clientEnvironment(), "first");
    AccessibleApplication tessivo(app.pid());
    tessivo.waitFor({"frame", "Tessivo"});
    std::cout << tessivo.dump();
    saveDisplayScreenshot(desktop.display(), "end-to-end-spike");
    app.stop(SIGTERM, 30s);
    std::cout << fileContent(user.log("first"));
}

}  // namespace
}  // namespace varnelo::test
