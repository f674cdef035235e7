/*
 * Checks the Qt adapters behind the app's ports against the real application object that
 * application() sets up. Work is observed through Qt's event loop: QTest::qWaitFor,
 * QSignalSpy::wait and explicit event processing let queued tasks, cross-thread signal deliveries
 * and dialog results arrive before each check. The cases cover posting to the main thread with and
 * without a delay, turning termination signals into a Qt signal, a window-modal folder dialog that
 * answers through a callback, and strings kept in QSettings.
 */
#include "VarneloApp/qt/QtExecutor.hpp"
#include "VarneloApp/qt/SettingsPreferences.hpp"
#include "VarneloApp/qt/TerminationSignals.hpp"
#include "VarneloApp/qt/WindowFolderChooser.hpp"

#include "support/TempDirectory.hpp"
#include "support/widgets/WidgetTesting.hpp"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <filesystem>
#include <optional>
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
    // All three posts come from another thread, and join runs before waiting, so every task is
    // queued before the event loop runs any of them.
    std::thread other([&] {
        for (int index = 0; index < 3; ++index) {
            main.post([&, index] {
                // Once any task runs off the main thread, elsewhere turns true and stays true.
                elsewhere = elsewhere || std::this_thread::get_id() != mainThread;
                order.push_back(index);
            });
        }
    });
    other.join();
    const auto delay = std::chrono::milliseconds(30);
    // The start time is taken before postAfter, so the measured gap covers the whole delay.
    const auto asked = main.now();
    Executor::Clock::time_point ran;
    main.postAfter(delay, [&] { ran = main.now(); });
    // A default time point in ran means the delayed task has not run yet.
    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 3 && ran != Executor::Clock::time_point{}; }, 5000));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(elsewhere);
    EXPECT_GE(ran - asked, delay);
}

TEST(TerminationSignals, EachSignalBecomesAQuitRequestOnTheMainThread) {
    application();
    TerminationSignals signals;
    QSignalSpy received(&signals, &TerminationSignals::received);
    // A signal before listening waits for it.
    std::raise(SIGTERM);
    QCoreApplication::processEvents();
    EXPECT_EQ(received.count(), 0);
    signals.listen();
    // The count check covers an emission that already arrived before wait started, in which case
    // wait itself can time out.
    ASSERT_TRUE(received.wait(5000) || received.count() > 0);
    EXPECT_EQ(received.takeFirst().at(0).toInt(), SIGTERM);
    // Each of the three signals arrives carrying its own number.
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        std::raise(number);
        ASSERT_TRUE(received.wait(5000) || received.count() > 0);
        EXPECT_EQ(received.takeFirst().at(0).toInt(), number);
    }
}

TEST(WindowFolderChooser, AsksWindowModallyForOneFolderAndAnswersOnceWhenTheDialogCloses) {
    application();
    const test::TempDirectory temp;
    const std::filesystem::path start = temp.path() / "Start";
    const std::filesystem::path other = temp.path() / "Anderer";
    std::filesystem::create_directories(start);
    std::filesystem::create_directories(other);
    QWidget window;
    window.show();
    WindowFolderChooser chooser;
    chooser.setWindow(&window);
    const FolderChooser::Request request{"Speicherordner wählen", "Ordner wählen", "Wähle einen leeren Ordner.", start};
    std::vector<std::optional<std::filesystem::path>> answers;
    const auto ask = [&] {
        chooser.chooseFolder(request, [&](std::optional<std::filesystem::path> folder) { answers.push_back(folder); });
        // The dialog is looked up as a child of the window, so chooseFolder must parent it there.
        return window.findChild<QFileDialog*>();
    };

    QFileDialog* dialog = ask();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(answers.empty()) << "no nested event loop: the answer comes when the dialog closes";
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Speicherordner wählen"));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Ordner wählen"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), start.string());
    bool messageShown = false;
    // The message must appear in some label as plain text, so markup in it is never interpreted.
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        messageShown = messageShown || (label->text() == QStringLiteral("Wähle einen leeren Ordner.") &&
                                        label->textFormat() == Qt::PlainText);
    }
    EXPECT_TRUE(messageShown);

    dialog->setDirectory(QString::fromStdString(other.string()));
    // The answer arrives inside accept, exactly once, with the directory the dialog shows at that
    // moment.
    static_cast<QDialog*>(dialog)->accept();  // as the confirm button does
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], other);
    // Flushing deferred deletes removes the first dialog, so findChild in the next ask returns the
    // new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    dialog = ask();
    ASSERT_NE(dialog, nullptr);
    // Rejecting the dialog answers with nullopt.
    static_cast<QDialog*>(dialog)->reject();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], std::nullopt) << "cancelled";
}

TEST(SettingsPreferences, KeepsTextsInTheSettingsFileAndAnnouncesChanges) {
    application();
    test::TempDirectory temp;
    // Settings are redirected into the temporary directory so the test never touches the user's
    // own settings file.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(temp.path().string()));
    QCoreApplication::setOrganizationName(QStringLiteral("VarneloTests"));
    {
        // The inner scope destroys this instance, so reading through a fresh one afterwards shows
        // the value outlives the object.
        SettingsPreferences preferences;
        EXPECT_EQ(preferences.string("appearance"), std::nullopt);
        QSignalSpy changed(&preferences, &SettingsPreferences::changed);
        preferences.setString("appearance", "dark");
        ASSERT_EQ(changed.count(), 1);
        // The changed signal carries the key that was set.
        EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("appearance"));
    }
    EXPECT_EQ(SettingsPreferences().string("appearance"), "dark");
}

}  // namespace
}  // namespace varnelo
