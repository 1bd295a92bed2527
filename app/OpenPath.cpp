#include "app/OpenPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "app/Main.h"
#include "platform/files/DirSearch.h"
#include "platform/files/FileExt.h"
#include "platform/files/Paths.h"
#include "platform/forms/ErrorBox.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TScrollBox.h"

namespace {

const QString Bitmaps = QStringLiteral(".bmp");
const QString Icons = QStringLiteral(".ico");

[[noreturn]] void Fail(const QString &path, const QString &reason)
{
    throw Exception(QStringLiteral("Unable to open ") + path + QStringLiteral(": ") + reason);
}

[[noreturn]] void FailWith(const QString &path, int error)
{
    Fail(path, QString::fromLocal8Bit(std::strerror(error)));
}

// A folder is shown only if it can be listed and entered: tried, as the load will.
void CheckListable(const QString &shown, const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder);
    DIR *listing = ::opendir(name.constData());
    if (!listing)
        FailWith(shown, errno);
    ::closedir(listing);
    if (::access(name.constData(), X_OK) != 0)
        FailWith(shown, errno);
}

// Non-blocking, should a FIFO have taken the file's place since it was looked at.
void CheckReadable(const QString &shown, const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        FailWith(shown, errno);
    ::close(fd);
}

bool Holds(const QString &folder, const QString &ext)
{
    return !DirSearch(JoinPath(folder, QLatin1Char('*') + ext), faAnyFile).empty();
}

// The first of the dropped that a drop of files may open; empty when there is none.
QString DroppedPath(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    const QList<QUrl> urls = mime->urls();
    return !urls.isEmpty() && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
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
            const QString path = DroppedPath(drop->mimeData());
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

} // namespace

PathToOpen ResolvePath(const QString &path)
{
    if (path.isEmpty())
        FailWith(path, ENOENT);
    const QString absolute = QDir::current().absoluteFilePath(path);
    struct stat info {
    };
    if (::stat(QFile::encodeName(absolute).constData(), &info) != 0)
        FailWith(path, errno);

    if (S_ISDIR(info.st_mode)) {
        CheckListable(path, absolute);
        const QString folder = QFileInfo(absolute).canonicalFilePath();
        return {folder, !Holds(folder, Bitmaps) && Holds(folder, Icons) ? Icons : Bitmaps, {}};
    }
    const QString ext = ExtractFileExt(QFileInfo(absolute).fileName());
    const bool picture = ext.compare(Bitmaps, Qt::CaseInsensitive) == 0
                         || ext.compare(Icons, Qt::CaseInsensitive) == 0;
    // A FIFO or device is never opened, whatever its name.
    if (!S_ISREG(info.st_mode) || !picture)
        Fail(path, QStringLiteral("not a folder, a bitmap (.bmp) or an icon (.ico)"));
    CheckReadable(path, absolute);
    const QFileInfo file(absolute);
    CheckListable(path, file.absolutePath());
    return {QFileInfo(file.absolutePath()).canonicalFilePath(), ext.toLower(), file.fileName()};
}

void OpenPath(TMainForm &form, const QString &path)
{
    const PathToOpen target = ResolvePath(path);
    // The cells and the editor find their files from there, as after the load dialog's OK.
    if (::chdir(QFile::encodeName(target.Folder).constData()) != 0)
        FailWith(path, errno);
    form.LoadDir = QDir::currentPath();
    form.LoadExt = target.Ext;
    form.LoadFolder();
    if (target.Picture.isEmpty())
        return;
    for (const TCombo *cell : std::as_const(form.Combos)) {
        TImage *picture = cell->_Image.get();
        if (cell->FileName == target.Picture && picture->OnClick) {
            form.Display->SetCurrent(picture);
            form.Display->ScrollToShow(picture);
            form.Display->setFocus(Qt::OtherFocusReason);
            // Styles draw the frame once the keyboard has moved the focus; it is to show now.
            form.setAttribute(Qt::WA_KeyboardFocusChange);
            return;
        }
    }
}

void AcceptDroppedPaths(TMainForm &form)
{
    form.setAcceptDrops(true);
    form.installEventFilter(new DropTarget(form));
}
