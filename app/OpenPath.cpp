#include "app/OpenPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <semaphore>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFutureWatcher>
#include <QMimeData>
#include <QPromise>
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

// The folder becomes the current directory and the load's: the cells and the editor find
// their files from there, as after the load dialog's OK.
void EnterFolder(TMainForm &form, const ListedPath &listed)
{
    if (::chdir(QFile::encodeName(listed.Target.Folder).constData()) != 0)
        FailWith(DecodedName(listed.Path), errno);
    form.LoadDir = QDir::currentPath();
    form.LoadExt = listed.Target.Ext;
}

// The focus frame on the picture of that stored name, in view; none for no name.
void FramePicture(TMainForm &form, const QByteArray &name)
{
    TImage *picture = form.PictureNamed(name);
    if (!picture)
        return;
    form.Display->SetCurrent(picture);
    form.Display->ScrollToShow(picture);
    form.Display->setFocus(Qt::OtherFocusReason);
    // Styles draw the frame once the keyboard has moved the focus; it is to show now.
    form.setAttribute(Qt::WA_KeyboardFocusChange);
}

// Opens a path being listed on a thread of its own once the window is first on the screen,
// where the load can show its first screen, and once the listing is in: the window goes on
// meanwhile. The pictures begin to be read as soon as the listing is in and the window shown,
// while the window is still being put on the screen. A load begun meanwhile by the user wins.
class OpenWhenListed : public QObject
{
public:
    OpenWhenListed(TMainForm &form, QFuture<ListedPath> listing)
        : QObject(&form), m_form(form), m_emptied(form.Emptied())
    {
        // The window is made now if it was not, so that its exposure can be watched.
        form.winId();
        form.windowHandle()->installEventFilter(this);
        // Should the window never be exposed (started minimized), after a while all the same.
        QTimer::singleShot(std::chrono::seconds(1), this, [this] { Exposed(); });
        connect(&m_listing, &QFutureWatcher<ListedPath>::finished, this, [this] {
            // An error is raised once the window shows, in the error box.
            try {
                m_listed = m_listing.future().takeResult();
            } catch (...) {
                m_error = std::current_exception();
            }
            Advance();
        });
        m_listing.setFuture(std::move(listing));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_form.windowHandle() || event->type() != QEvent::Expose
            || !m_form.windowHandle()->isExposed())
            return false;
        if (m_begun) {
            // The first screen is painted before the exposure's own paint, so that it is in the
            // window's first frame. Qt marks the window mapped, and so paintable, only as it
            // handles the exposure, after this filter.
            m_form.setAttribute(Qt::WA_Mapped);
            Exposed();
        } else {
            // After the exposure's paint: a load that only begins now, or an error box, shows
            // over a painted window.
            QTimer::singleShot(0, this, [this] { Exposed(); });
        }
        return false;
    }

private:
    void Exposed()
    {
        if (m_exposed)
            return;
        m_exposed = true;
        m_form.windowHandle()->removeEventFilter(this);
        Advance();
    }

    // Gone once done, before the load, which may open an error box and the event loop in it.
    void Advance()
    {
        if (m_form.Emptied() != m_emptied) {
            deleteLater();
            return;
        }
        if (!m_listed && !m_error)
            return;
        if (!m_exposed) {
            if (m_listed && !m_begun && m_form.isVisible()) {
                m_begun = true;
                Guarded([this] {
                    EnterFolder(m_form, *m_listed);
                    m_form.BeginListed(std::move(m_listed->Files));
                });
                m_emptied = m_form.Emptied();
            }
            return;
        }
        deleteLater();
        Guarded([this] {
            if (m_error)
                std::rethrow_exception(m_error);
            if (!m_begun) {
                OpenListed(m_form, std::move(*m_listed));
            } else if (m_form.ListedBegun()) {
                m_form.ShowBegun();
                FramePicture(m_form, m_listed->Target.Picture);
            }
        });
    }

    TMainForm &m_form;
    QFutureWatcher<ListedPath> m_listing;
    quint32 m_emptied; // the gallery's emptyings when this one's was the last
    std::optional<ListedPath> m_listed;
    std::exception_ptr m_error;
    bool m_exposed = false, m_begun = false;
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
    listed.Files = PackListing(
        DirSearch(JoinPath(listed.Target.Folder, PatternOf(listed.Target.Ext)), faAnyFile));
    return listed;
}

struct BackgroundListing::Listing {
    QPromise<ListedPath> promise;
    std::binary_semaphore ended{0};
};

BackgroundListing::BackgroundListing(const QByteArray &path)
    : m_listing(std::make_shared<Listing>())
{
    m_listing->promise.start();
    m_future = m_listing->promise.future();
    m_thread = std::thread([listing = m_listing, path] {
        try {
            listing->promise.addResult(ListPath(path));
        } catch (...) {
            listing->promise.setException(std::current_exception());
        }
        listing->promise.finish();
        listing->ended.release();
    });
}

BackgroundListing::~BackgroundListing()
{
    if (m_listing->ended.try_acquire_for(std::chrono::milliseconds(500)))
        m_thread.join();
    else
        m_thread.detach();
}

void OpenPath(TMainForm &form, const QByteArray &path)
{
    OpenListed(form, ListPath(path));
}

void OpenListed(TMainForm &form, ListedPath listed)
{
    EnterFolder(form, listed);
    form.LoadListed(std::move(listed.Files));
    FramePicture(form, listed.Target.Picture);
}

void OpenWhenShown(TMainForm &form, QFuture<ListedPath> listing)
{
    new OpenWhenListed(form, std::move(listing));
}

void AcceptDroppedPaths(TMainForm &form)
{
    form.setAcceptDrops(true);
    form.installEventFilter(new DropTarget(form));
}
