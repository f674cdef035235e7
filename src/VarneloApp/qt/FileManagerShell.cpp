/*
 * Shows files in the desktop file manager by asking the FileManager1 service on the session bus to
 * select them. When there is no bus connection, or the asynchronous call returns an error, it
 * opens the first file's folder through QDesktopServices instead.
 */
#include "VarneloApp/qt/FileManagerShell.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

namespace varnelo {
namespace {

QUrl urlOf(const std::filesystem::path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}

}  // namespace

void FileManagerShell::openFolder(const std::filesystem::path& folder) {
    QDesktopServices::openUrl(urlOf(folder));
}

void FileManagerShell::showFiles(const std::vector<std::filesystem::path>& files) {
    // An empty list does nothing; otherwise the fallback folder comes from the first file only,
    // even when the files lie in several folders.
    if (files.empty()) return;
    const std::filesystem::path folder = files.front().parent_path();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return openFolder(folder);
    QStringList uris;
    for (const auto& file : files) uris.append(urlOf(file).toString(QUrl::FullyEncoded));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes the list of file URIs and a startup id, which is passed here as an empty
    // string.
    call << uris << QString();
    // Asked without waiting: a file manager that must first be started may take a while.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [this, watcher, folder] {
        if (watcher->isError()) openFolder(folder);
        watcher->deleteLater();
    });
}

}  // namespace varnelo
