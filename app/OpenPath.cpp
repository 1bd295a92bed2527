#include "app/OpenPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "app/Main.h"
#include "platform/files/DirSearch.h"
#include "platform/files/Paths.h"
#include "platform/files/PictureFormats.h"
#include "platform/forms/ErrorBox.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TScrollBox.h"

namespace {

[[noreturn]] void Fail(const QString &path, const QString &reason)
{
    throw Exception(QStringLiteral("Unable to open ") + path + QStringLiteral(": ") + reason);
}

[[noreturn]] void FailWith(const QString &path, int error)
{
    Fail(path, QString::fromLocal8Bit(std::strerror(error)));
}

// A folder is shown only if it can be listed and entered: tried, as the load will.
void CheckListable(const QString &shown, const QByteArray &folder)
{
    DIR *listing = ::opendir(folder.constData());
    if (!listing)
        FailWith(shown, errno);
    ::closedir(listing);
    if (::access(folder.constData(), X_OK) != 0)
        FailWith(shown, errno);
}

// Non-blocking, should a FIFO have taken the file's place since it was looked at.
void CheckReadable(const QString &shown, const QByteArray &file)
{
    const int fd = ::open(file.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        FailWith(shown, errno);
    ::close(fd);
}

// The folder as the system names it, with no link in it, as text: the loaded folder is text,
// and the text of a folder whose name is not UTF-8 names another folder or none.
QString CanonicalFolder(const QString &shown, const QByteArray &folder)
{
    char *resolved = ::realpath(folder.constData(), nullptr);
    if (!resolved)
        FailWith(shown, errno);
    const QByteArray bytes(resolved);
    std::free(resolved);
    const QString text = DecodedName(bytes);
    if (QFile::encodeName(text) != bytes)
        Fail(shown, QStringLiteral("the folder's name is not UTF-8"));
    return text;
}

// The first type in the table's order that the folder holds, else the first.
QString TypeOfFolder(const QString &folder)
{
    for (const PictureFormat &format : PictureFormats) {
        const QString ext = QLatin1String(format.Ext);
        if (DirHolds(JoinPath(folder, PatternOf(ext)), faAnyFile))
            return ext;
    }
    return QLatin1String(PictureFormats[0].Ext);
}

// The first of the dropped that a drop of files may open, every byte of its path; empty when
// there is none.
QByteArray DroppedPath(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    const QList<QUrl> urls = mime->urls();
    return urls.isEmpty() ? QByteArray() : LocalPath(urls.first());
}

// The file manager keeps its files: a drop here copies or links, never moves.
bool TakeAsCopyOrLink(QDropEvent *event)
{
    if (event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else if (event->possibleActions() & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else
        return false;
    event->accept();
    return true;
}

bool IsDragEvent(const QEvent *event)
{
    return event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove
           || event->type() == QEvent::Drop;
}

class DropTarget : public QObject
{
public:
    explicit DropTarget(TMainForm &form) : QObject(&form), m_form(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_form)
            return false;
        // A picture of its own dropped back on the window would only load its folder again.
        if (IsDragEvent(event) && static_cast<QDropEvent *>(event)->source()) {
            event->ignore();
            return true;
        }
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDropEvent *>(event);
            if (DroppedPath(drag->mimeData()).isEmpty() || !TakeAsCopyOrLink(drag))
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QByteArray path = DroppedPath(drop->mimeData());
            if (path.isEmpty() || !TakeAsCopyOrLink(drop))
                return true;
            // Loaded once the drop is over, so that the file manager is not held up meanwhile.
            QMetaObject::invokeMethod(
                &m_form,
                [form = &m_form, path] { Guarded([form, path] { OpenPath(*form, path); }); },
                Qt::QueuedConnection);
            return true;
        }
        default:
            return false;
        }
    }

private:
    TMainForm &m_form;
};

// Runs once, when the window is first exposed, and after the paint that exposure brings; or
// after a while all the same, should it never be (a window started minimized).
class WhenExposed : public QObject
{
public:
    WhenExposed(QWindow *window, std::function<void()> run)
        : QObject(window), m_window(window), m_run(std::move(run))
    {
        window->installEventFilter(this);
        QTimer::singleShot(std::chrono::seconds(1), this, [this] { Run(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed())
            QTimer::singleShot(0, this, [this] { Run(); });
        return false;
    }

private:
    void Run()
    {
        if (!m_run)
            return;
        // Gone before it runs, which may open an error box, and the event loop within it.
        const std::function<void()> run = std::exchange(m_run, nullptr);
        deleteLater();
        run();
    }

    QWindow *const m_window;
    std::function<void()> m_run;
};

} // namespace

PathToOpen ResolvePath(const QByteArray &path)
{
    const QString shown = DecodedName(path);
    if (path.isEmpty())
        FailWith(shown, ENOENT);
    struct stat info {
    };
    if (::stat(path.constData(), &info) != 0)
        FailWith(shown, errno);

    if (S_ISDIR(info.st_mode)) {
        CheckListable(shown, path);
        const QString folder = CanonicalFolder(shown, path);
        return {folder, TypeOfFolder(folder), {}};
    }
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = path.mid(slash + 1);
    const QByteArray folder =
        slash < 0 ? QByteArray(".") : path.left(std::max<qsizetype>(slash, 1));
    const PictureFormat *format = FormatOf(DecodedName(name));
    // A FIFO or device is never opened, whatever its name.
    if (!S_ISREG(info.st_mode) || !format)
        Fail(shown, QStringLiteral("not a folder, ") + FormatNames());
    CheckReadable(shown, path);
    CheckListable(shown, folder);
    return {CanonicalFolder(shown, folder), QLatin1String(format->Ext), name};
}

ListedPath ListPath(const QByteArray &path)
{
    ListedPath listed{path, ResolvePath(path), {}};
    listed.Entries =
        DirSearch(JoinPath(listed.Target.Folder, PatternOf(listed.Target.Ext)), faAnyFile);
    return listed;
}

void OpenPath(TMainForm &form, const QByteArray &path)
{
    OpenListed(form, ListPath(path));
}

void OpenListed(TMainForm &form, ListedPath listed)
{
    const PathToOpen &target = listed.Target;
    // The cells and the editor find their files from there, as after the load dialog's OK.
    if (::chdir(QFile::encodeName(target.Folder).constData()) != 0)
        FailWith(DecodedName(listed.Path), errno);
    form.LoadDir = QDir::currentPath();
    form.LoadExt = target.Ext;
    form.LoadListed(std::move(listed.Entries));
    if (target.Picture.isEmpty())
        return;
    for (TCombo *cell : std::as_const(form.Combos)) {
        TImage *picture = &cell->_Image;
        if (cell->RawName() == target.Picture && picture->OnClick) {
            form.Display->SetCurrent(picture);
            form.Display->ScrollToShow(picture);
            form.Display->setFocus(Qt::OtherFocusReason);
            // Styles draw the frame once the keyboard has moved the focus; it is to show now.
            form.setAttribute(Qt::WA_KeyboardFocusChange);
            return;
        }
    }
}

void OpenWhenShown(TMainForm &form, std::future<ListedPath> listing)
{
    auto listed = std::make_shared<std::future<ListedPath>>(std::move(listing));
    // The window is made now if it was not, so that its exposure can be watched.
    form.winId();
    // The listing's error, if any, is raised here, in the error box.
    new WhenExposed(form.windowHandle(), [&form, listed] {
        Guarded([&form, &listed] { OpenListed(form, listed->get()); });
    });
}

void AcceptDroppedPaths(TMainForm &form)
{
    form.setAcceptDrops(true);
    form.installEventFilter(new DropTarget(form));
}
