#include "app/FolderShow.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

#include "platform/files/Paths.h"
#include "platform/forms/ErrorBox.h"

namespace {

void CannotShow(const QString &folder)
{
    ShowErrorBox(QStringLiteral("No file manager could show the folder ") + folder);
}

// Runs program with arguments and hands its exit code and output to done; a program that
// could not be started or that crashed gives -1.
template <typename Done>
void RunThen(const QString &program, const QStringList &arguments, Done done)
{
    auto *process = new QProcess(QCoreApplication::instance());
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, done](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         Guarded([&] {
                             done(status == QProcess::NormalExit ? code : -1,
                                  QString::fromLocal8Bit(process->readAllStandardOutput()));
                         });
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, done](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         process->deleteLater();
                         Guarded([&] { done(-1, QString()); });
                     });
    process->start(program, arguments);
}

void OpenFolder(const QString &folder)
{
    RunThen(QStringLiteral("xdg-open"), {folder}, [folder](int code, const QString &) {
        // Its exit status is all that tells whether anything showed the folder.
        if (code != 0)
            CannotShow(folder);
    });
}

// xdg-open hands a folder to the desktop's default for folders: when that is this program,
// it would only start a second gallery.
void OpenFolderUnlessOurs(const QString &folder)
{
    RunThen(QStringLiteral("xdg-mime"),
            {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")},
            [folder](int, const QString &handler) {
                if (handler.trimmed()
                    == QGuiApplication::desktopFileName() + QStringLiteral(".desktop"))
                    CannotShow(folder);
                else
                    OpenFolder(folder);
            });
}

} // namespace

void ShowInFolder(const QByteArray &path)
{
    // Only a name of the folder's own may be other than UTF-8: the folder is the loaded one.
    const QString folder = QFileInfo(DecodedName(path)).path();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        OpenFolderUnlessOurs(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{FileUrl(path).toString()} << QString();
    // Not waited for: a file manager that starts slowly must not freeze the window.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder](QDBusPendingCallWatcher *done) {
                         if (done->isError())
                             OpenFolderUnlessOurs(folder);
                         done->deleteLater();
                     });
}
