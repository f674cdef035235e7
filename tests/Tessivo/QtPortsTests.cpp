/*
 * Tests the Qt adapters: an executor that runs posted tasks on the main thread, a source of
 * termination signals that re-emits them as a Qt signal, and a preference store backed by
 * QSettings. Each test calls application() before making any Qt object. Results are observed
 * through the event loop (QTest::qWaitFor, QSignalSpy::wait, processEvents), because posted tasks
 * and forwarded signals arrive only while the main thread processes events.
 */
#include "VarneloApp/qt/QtExecutor.hpp"
#include "VarneloApp/qt/SettingsPreferences.hpp"
#include "VarneloApp/qt/TerminationSignals.hpp"

#include "support/TempDirectory.hpp"
#include "support/widgets/WidgetTesting.hpp"

#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <thread>
#include <vector>

namespace varnelo {
namespace {

using test::application;

TEST(QtExecutor, TasksFromAnyThreadRunOnTheMainThreadInOrderAndDelaysAreKept) {
    application();
    QtExecutor main;
    const auto mainThread = std::this_thread::get_id();
    std::vector<int> order;
    bool elsewhere = false;
    std::thread other([&] {
        for (int index = 0; index < 3; ++index) {
            // The index is captured by value because the loop variable is gone before any task
            // runs; order and elsewhere are shared by reference.
            main.post([&, index] {
                // Once any task runs off the main thread, this stays true.
                elsewhere = elsewhere || std::this_thread::get_id() != mainThread;
                order.push_back(index);
            });
        }
    });
    other.join();
    const auto delay = std::chrono::milliseconds(30);
    const auto asked = main.now();
    // A default time_point means "not run yet", which the wait on the next lines checks for.
    Executor::Clock::time_point ran;
    main.postAfter(delay, [&] { ran = main.now(); });
    // qWaitFor spins the event loop for up to 5000 ms, and only then can the posted tasks run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 3 && ran != Executor::Clock::time_point{}; }, 5000));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(elsewhere);
    // With a 30 ms delay, the task must have run at least 30 ms after asked; a task that runs
    // early fails here.
    EXPECT_GE(ran - asked, delay);
}

TEST(TerminationSignals, EachSignalBecomesAQuitRequestOnTheMainThread) {
    application();
    TerminationSignals signals;
    QSignalSpy received(&signals, &TerminationSignals::received);
    // A signal before listening waits for it.
    std::raise(SIGTERM);
    // Gives a delivery that came too early a chance to show up, so the count of 0 proves the
    // signal was held back.
    QCoreApplication::processEvents();
    EXPECT_EQ(received.count(), 0);
    signals.listen();
    // The signal may already have arrived before wait() starts, in which case wait() returns
    // false, so the count is checked too.
    ASSERT_TRUE(received.wait(5000) || received.count() > 0);
    EXPECT_EQ(received.takeFirst().at(0).toInt(), SIGTERM);
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        std::raise(number);
        ASSERT_TRUE(received.wait(5000) || received.count() > 0);
        EXPECT_EQ(received.takeFirst().at(0).toInt(), number);
    }
}

TEST(SettingsPreferences, KeepsTextsInTheSettingsFileAndAnnouncesChanges) {
    application();
    test::TempDirectory temp;
    // Points the user-scope settings file at the temporary directory, so the test never touches
    // the real settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(temp.path().string()));
    QCoreApplication::setOrganizationName(QStringLiteral("VarneloTests"));
    {
        SettingsPreferences preferences;
        EXPECT_EQ(preferences.string("appearance"), std::nullopt);
        QSignalSpy changed(&preferences, &SettingsPreferences::changed);
        preferences.setString("appearance", "dark");
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("appearance"));
    }
    EXPECT_EQ(SettingsPreferences().string("appearance"), "dark");
}

}  // namespace
}  // namespace varnelo
