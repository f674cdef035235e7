/*
 * Checks how capturable applications are ordered for the picker, written to and read from JSON,
 * and hashed, and how they are listed from a sound server's clients. The ordering tests work on
 * hand-made lists and a locale name, so sorting by name can be checked per language. The last test
 * starts a private sound server with fake clients, some of which must be left out, and polls until
 * the listed entries match.
 */
#include "VarneloApp/capture/CapturableApplications.hpp"

#include "VarneloApp/capture/PulseConnection.hpp"
#include "support/SoundServer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_set>

namespace varnelo {
namespace {

using namespace std::chrono_literals;

// Keeps only the names, in order, so whole lists compare as plain strings.
std::vector<std::string> names(const std::vector<CaptureApplication>& list) {
    std::vector<std::string> result;
    for (const auto& entry : list) result.push_back(entry.name);
    return result;
}

TEST(CapturableApplications, FixedEntriesComeFirstThenBrowsersMeetingsAndTheRestByName) {
    // Running clients in the server's order, mixing browsers, a meeting app and other programs.
    const std::vector<CaptureApplication> running{
        {101, "Notizen", "gedit"},
        {102, "Konferenz", "zoom"},
        {103, "Zeta", "firefox"},
        {104, "Alpha", "chromium"},
        {105, "ohne Kennung", ""},
        {106, "Beta", "Firefox"},  // not the browser list's spelling
    };
    // Expected: the two fixed entries, then browsers by name, then the meeting app, then the rest
    // by name, where the upper-case Firefox entry falls.
    const auto list = pickerOrder(running, "de_DE");
    EXPECT_EQ(names(list), (std::vector<std::string>{"Aus", "Gesamter Systemton", "Alpha", "Zeta", "Konferenz", "Beta",
                                                      "Notizen", "ohne Kennung"}));
    EXPECT_EQ(list[0], (CaptureApplication{0, "Aus", "local.varnelo.audio-off"}));
    EXPECT_EQ(list[1], (CaptureApplication{-1, "Gesamter Systemton", "local.varnelo.system-output"}));

    // An empty list still yields both fixed entries, and the locale argument may be left out.
    EXPECT_EQ(names(pickerOrder({})), (std::vector<std::string>{"Aus", "Gesamter Systemton"}));
}

TEST(CapturableApplications, EntriesReadBackFromTheirJsonAndHashLikeTheyCompare) {
    const CaptureApplication zoom{102, "Konferenz", "zoom"};
    // Keys come out sorted and with no spaces.
    EXPECT_EQ(writeJson(zoom.toJson()), R"({"bundleID":"zoom","id":102,"name":"Konferenz"})");
    for (const auto& entry : {zoom, CaptureApplication::off(), CaptureApplication::systemOutput()}) {
        EXPECT_EQ(CaptureApplication::fromJson(parseJson(writeJson(entry.toJson()))), entry);
    }
    // An id of 2^32 does not fit and is refused, and a missing bundleID also throws.
    EXPECT_THROW(CaptureApplication::fromJson(parseJson(R"({"id":4294967296,"name":"x","bundleID":""})")),
                 JsonCodingError);
    EXPECT_THROW(CaptureApplication::fromJson(parseJson(R"({"id":7,"name":"x"})")), JsonCodingError);

    // Equal entries collapse in a set; an entry differing in any one field stays apart.
    const std::unordered_set<CaptureApplication> set{
        zoom, CaptureApplication{102, "Konferenz", "zoom"}, CaptureApplication{103, "Konferenz", "zoom"},
        CaptureApplication{102, "Konferenz 2", "zoom"}, CaptureApplication{102, "Konferenz", "slack"}};
    // zoom and its copy collapse into one, while the three variants differ in id, name or bundle
    // id, leaving four entries.
    EXPECT_EQ(set.size(), 4u);
}

TEST(CapturableApplications, NamesCompareWithoutCaseInTheUsersLocaleAndTiesKeepTheirOrder) {
    struct Case {
        const char* locale;
        std::vector<std::string> expected;
    };
    const std::vector<CaptureApplication> running{
        {1, "Zebra", "x"}, {2, "banane", "x"}, {3, "Äpfel", "x"}, {4, "BANANE", "x"}, {5, "apfel", "x"},
    };
    const Case cases[] = {
        // German sorts Ä with A; Swedish puts it after Z. Case never decides: the two spellings
        // of "banane" keep the sound server's order.
        {"de_DE", {"apfel", "Äpfel", "banane", "BANANE", "Zebra"}},
        {"sv_SE", {"apfel", "banane", "BANANE", "Zebra", "Äpfel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        auto list = names(pickerOrder(running, c.locale));
        // Drops the two fixed entries, which always lead, so only the sorted part is compared.
        list.erase(list.begin(), list.begin() + 2);
        EXPECT_EQ(list, c.expected);
    }
}

TEST(CapturableApplications, ListsTheSoundServersClientsWithProcessAndName) {
    test::SoundServer server;
    auto connection = PulseConnection::connect(server.address());
    // Each fake client's pid is the id its entry must carry.
    auto browser = server.idleClient("firefox", "Firefox");
    // The browser's own connection must be known before another one claims its process.
    const auto listsBrowser = [&] {
        const auto list = capturableApplications(*connection);
        return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry.id == browser.pid(); });
    };
    for (int attempt = 0; attempt < 500 && !listsBrowser(); ++attempt) std::this_thread::sleep_for(20ms);
    auto notes = server.idleClient("notizen-app", "Notizen");
    auto meeting = server.idleClient("zoom", "Zoom Meeting");
    // A second client claiming the browser's process id must not add an entry: the expected list
    // has one Firefox, under the first connection's name.
    auto secondConnection = server.idleClient("firefox-helper", "Firefox Zweitverbindung",
                                              {"application.process.id=" + std::to_string(browser.pid())});
    // A non-numeric process id and an empty name each keep a client out of the list.
    auto withoutProcess = server.idleClient("daemon-a", "Ohne Prozess", {"application.process.id=keine"});
    auto withoutName = server.idleClient("daemon-b", "", {"application.name="});

    const std::vector<CaptureApplication> expected{
        CaptureApplication::off(),
        CaptureApplication::systemOutput(),
        {browser.pid(), "Firefox", "firefox"},
        {meeting.pid(), "Zoom Meeting", "zoom"},
        {notes.pid(), "Notizen", "notizen-app"},
    };
    std::vector<CaptureApplication> list;
    // The fake applications register with the server a moment after they start. This
    // program is a client too, and must never be listed.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Polls every 20 ms for up to 10 s, stopping as soon as the list matches.
    while (list != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        list = capturableApplications(*connection);
    }
    EXPECT_EQ(list, expected);
}

}  // namespace
}  // namespace varnelo
