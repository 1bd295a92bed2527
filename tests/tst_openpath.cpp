// A folder or picture named from outside the program, on its command line or dropped from a
// file manager: which folder and file type it loads, the picture it frames, and the error box
// for a path that names nothing to show.

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include <QMessageBox>
#include <QMimeData>
#include <QPromise>
#include <QScrollBar>
#include <QUrl>
#include <QtTest>

#include "Driver.h"
#include "Entries.h"
#include "ModalCatcher.h"
#include "Sandbox.h"
#include "app/Main.h"
#include "app/OpenPath.h"
#include "dialogs/Load.h"
#include "platform/files/Paths.h"
#include "platform/forms/Exception.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TLabel.h"
#include "platform/gallery/TScrollBox.h"

namespace {

// While it lives, root's permission to read and enter anything is set aside on this thread,
// so that a file's own permissions decide, as they do for a user.
class AsUser
{
public:
    // Saves the thread's capability sets, then clears two bits in the effective set only. The
    // permitted set stays whole, and that is what lets the destructor raise the same bits again.
    AsUser()
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            qFatal("capget failed");
        // Version 3 of the interface splits 64 capabilities over two structs of 32 bits each.
        // CAP_DAC_OVERRIDE is 1 and CAP_DAC_READ_SEARCH is 2, so both lie in the first struct and
        // the second goes back as it was read.
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        if (::syscall(SYS_capset, &m_header, lowered) != 0)
            qFatal("capset failed");
    }
    // Puts back the saved sets as a whole, so a capability changed by other code while this object
    // lives would be undone here too.
    ~AsUser() { ::syscall(SYS_capset, &m_header, m_saved); }

private:
    // A pid of 0 means the calling thread, so the object has to be destroyed on the thread that
    // made it.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
};

// Resolves links and gives an absolute path, so that expected folders compare equal even where the
// sandbox itself lies behind a link. For a path that does not exist it gives an empty string.
QString Canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// Pictures 100 high, rows 115 apart: the last of them lies screens below the first.
QStringList TallPictures(const QString &folder, int count)
{
    // The folder's own entry comes first, then the pictures in it.
    QStringList patterns{folder + QLatin1Char('/')};
    // Numbered from 0: a count of 30 gives p0.bmp to p29.bmp, each 20 wide and 100 high.
    for (int i = 0; i < count; ++i)
        patterns << QStringLiteral("%1/p%2.bmp@20x100").arg(folder).arg(i);
    return patterns;
}

// Moves the viewport's rectangle into content coordinates, where the picture's bounds are, and
// asks for the whole picture: one cut off at an edge does not count as in view.
bool InView(const TScrollBox &gallery, const TControl *picture)
{
    const QRect view(gallery.ToContent({0, 0}), gallery.viewport()->size());
    return view.contains(picture->BoundsRect());
}

// Compares names exactly, case included, and gives null when no cell has the name, so a caller
// that goes on to use the cell must know that it is there.
const TCombo *CellNamed(const TMainForm &form, const QString &name)
{
    for (const TCombo *cell : form.Combos) {
        if (cell->FileName() == name)
            return cell;
    }
    return nullptr;
}

// Drops urls on the window at the gallery's centre, as a file manager's drag ends there;
// gives whether the window took the drag, and the action it chose.
std::pair<bool, Qt::DropAction> Drop(TMainForm &form, const QMimeData &mime,
                                     Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
{
    // The events go to the native window and not to a widget, so Qt itself finds the widget under
    // the point, as in a real drag. The window handle exists only once the form has been shown.
    QWindow *window = form.windowHandle();
    const QPointF at = form.Display->mapTo(&form, form.Display->rect().center());
    QDragEnterEvent enter(at.toPoint(), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    // A drag refused on entry never becomes a drop, so none is sent and the action is reported as
    // ignored.
    if (!enter.isAccepted())
        return {false, Qt::IgnoreAction};
    QDropEvent drop(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return {drop.isAccepted(), drop.dropAction()};
}

// A string holding "://" is taken as a URL as it stands, any other as a local path. The caller
// owns the result.
QMimeData *UrlsOf(const QStringList &paths)
{
    auto *mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << (path.contains(QLatin1String("://")) ? QUrl(path) : QUrl::fromLocalFile(path));
    mime->setUrls(urls);
    return mime;
}

// The cells a widget's first paint found in the form.
class FirstPaint : public QObject
{
public:
    // Filters the widget's events and is its child as well. One made on the stack must be declared
    // after the form, so that it is destroyed first and leaves its parent; otherwise the widget
    // would delete it.
    FirstPaint(QWidget *painted, const TMainForm &form) : QObject(painted), m_form(form)
    {
        painted->installEventFilter(this);
    }
    // Stays -1 until the widget has painted once, so a test for more than 0 also shows that a
    // paint took place.
    qsizetype Cells() const { return m_cells; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A filter sees the event before the widget does, so this is the number of cells that
        // existed as the first paint began. Later paints find m_cells at 0 or more and leave it
        // alone.
        if (event->type() == QEvent::Paint && m_cells < 0)
            m_cells = m_form.Combos.size();
        // Lets the event go on to the widget, which still has to paint.
        return false;
    }

private:
    const TMainForm &m_form;
    qsizetype m_cells = -1;
};

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name, which then runs once for each row. The tests keep nothing in the
// object: each makes its own sandbox, and its own form where it needs one.
class tst_OpenPath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vistaro")); }
    void resolve_data();
    void resolve();
    void unreadable_data();
    void unreadable();
    void loadsAsLoadAndOk_data();
    void loadsAsLoadAndOk();
    void framesThePictureInView();
    void errorLeavesTheGallery();
    void opensOnceShown_data();
    void opensOnceShown();
    void readsWhileTheWindowShows();
    void drop_data();
    void drop();
    void dropRefused_data();
    void dropRefused();
    void nameThatIsNotUtf8_data();
    void nameThatIsNotUtf8();
    void folderThatIsNotUtf8();
};

// Each row lays out some entries, names one path and gives what it resolves to. An empty error
// means that it resolves; otherwise the error is the end of the message, after the path, and the
// three columns before it go unused. In the entries a closing slash makes a folder, ">" a link to
// what follows, "|" a FIFO and "!" a file that is no picture.
void tst_OpenPath::resolve_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("error");

    // For a path that exists but is of the wrong kind; one that does not exist gets the system's
    // own words instead.
    const QString notShown = QStringLiteral(": not a folder, a bitmap (.bmp) or an icon (.ico)");
    QTest::newRow("folder of bitmaps") << QStringList{"f/", "f/a.bmp", "f/b.bmp"} << "f"
                                       << "f"
                                       << ".bmp"
                                       << ""
                                       << "";
    QTest::newRow("folder of icons only") << QStringList{"f/", "f/a.ico", "f/b.ICO"} << "f"
                                          << "f"
                                          << ".ico"
                                          << ""
                                          << "";
    // The icon comes first by name, yet one bitmap is enough to make the folder load as bitmaps.
    QTest::newRow("folder of both: bitmaps") << QStringList{"f/", "f/a.ico", "f/b.bmp"} << "f"
                                             << "f"
                                             << ".bmp"
                                             << ""
                                             << "";
    // With nothing to choose by, the type falls back to .bmp, and an empty folder is no error.
    QTest::newRow("empty folder: bitmaps") << QStringList{"f/"} << "f"
                                           << "f"
                                           << ".bmp"
                                           << ""
                                           << "";
    QTest::newRow("folder through a link, named as the system names it")
        << QStringList{"f/", "f/a.ico", "l>f"} << "l"
        << "f"
        << ".ico"
        << ""
        << "";
    QTest::newRow("folder with a closing slash") << QStringList{"f/", "f/a.bmp"} << "f/"
                                                 << "f"
                                                 << ".bmp"
                                                 << ""
                                                 << "";
    // The type comes out in lower case, while the picture keeps the name it has on disk.
    QTest::newRow("picture, upper case") << QStringList{"f/", "f/CAR.BMP", "f/x.ico"} << "f/CAR.BMP"
                                         << "f"
                                         << ".bmp"
                                         << "CAR.BMP"
                                         << "";
    // A named picture settles the type by itself: the bitmap beside it would have made the folder
    // alone load as .bmp.
    QTest::newRow("icon, mixed case, among bitmaps")
        << QStringList{"f/", "f/a.bmp", "f/Star.Ico"} << "f/Star.Ico"
        << "f"
        << ".ico"
        << "Star.Ico"
        << "";
    // Only links in the folder's part of the path are followed. Following the last one as well
    // would give folder g and real.bmp, and the gallery would show another folder than the one
    // named.
    QTest::newRow("picture through a link: its own name, in the link's folder")
        << QStringList{"f/", "g/", "g/real.bmp", "f/shown.bmp>../g/real.bmp"} << "f/shown.bmp"
        << "f"
        << ".bmp"
        << "shown.bmp"
        << "";
    QTest::newRow("missing path") << QStringList{} << "gone"
                                  << ""
                                  << ""
                                  << ""
                                  << ": No such file or directory";
    QTest::newRow("missing picture in a folder") << QStringList{"f/"} << "f/gone.bmp"
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << ": No such file or directory";
    QTest::newRow("another kind of file") << QStringList{"notes.txt!"} << "notes.txt"
                                          << ""
                                          << ""
                                          << "" << notShown;
    // The whole name is "bmp" with no dot, so a check that only looked at the last three letters
    // would take it for a bitmap.
    QTest::newRow("a file with no extension") << QStringList{"bmp!"} << "bmp"
                                              << ""
                                              << ""
                                              << "" << notShown;
    // The extension is right but the file is not a regular one. Opening a FIFO to read normally
    // blocks until someone writes to it, so its kind has to be found out without that.
    QTest::newRow("a FIFO named like a picture") << QStringList{"pipe.bmp|"} << "pipe.bmp"
                                                 << ""
                                                 << ""
                                                 << "" << notShown;
    // The link itself exists; the error is about its target, so the check has to follow the link.
    QTest::newRow("a broken link") << QStringList{"x.bmp>nowhere"} << "x.bmp"
                                   << ""
                                   << ""
                                   << ""
                                   << ": No such file or directory";
}

// Resolves each path in both forms and checks either the three parts of the result or the text of
// the exception.
void tst_OpenPath::resolve()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, ext);
    QFETCH(QString, picture);
    QFETCH(QString, error);
    const Sandbox box;
    MakeEntries(box, entries);

    // Relative to the current directory, as a command line gives it, and absolute.
    for (const QString &given : {path, box.PathOf(path)}) {
        try {
            const PathToOpen target = ResolvePath(QFile::encodeName(given));
            // Reached only when nothing was thrown, so a row that expects an error fails here.
            QVERIFY2(error.isEmpty(), qPrintable(given));
            QCOMPARE(target.Folder, Canonical(box.PathOf(folder)));
            QCOMPARE(target.Ext, ext);
            QCOMPARE(target.Picture, picture.toUtf8());
        } catch (const Exception &e) {
            // The message repeats the path as it was given and not its canonical form: "gone"
            // gives "Unable to open gone: No such file or directory", and the absolute form gives
            // the absolute path.
            QCOMPARE(e.Message(), QStringLiteral("Unable to open ") + given + error);
        }
    }
}

// The locked column names the entry that loses its read permission, path the one then asked for.
// In the last row they differ: the picture itself can be read, but its folder cannot be listed,
// and that alone must be an error.
void tst_OpenPath::unreadable_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("locked");
    QTest::addColumn<QString>("path");

    QTest::newRow("picture that cannot be read") << QStringList{"a.bmp"} << "a.bmp"
                                                 << "a.bmp";
    QTest::newRow("folder that cannot be listed") << QStringList{"f/", "f/a.bmp"} << "f"
                                                  << "f";
    QTest::newRow("picture in a folder that cannot be listed")
        << QStringList{"f/", "f/a.bmp"} << "f"
        << "f/a.bmp";
}

// Checks that a missing read permission is reported when the path is resolved, and under the path
// asked for, even where its folder is the cause.
void tst_OpenPath::unreadable()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, locked);
    QFETCH(QString, path);
    const Sandbox box;
    MakeEntries(box, entries);
    const QString full = box.PathOf(path);
    // Execute permission stays, so a locked folder can still be entered and f/a.bmp reached by
    // name; only listing it fails.
    QFile::setPermissions(box.PathOf(locked), QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Gives the permission back however the test ends. Being declared between box and user, it
    // runs after the capabilities are restored and before the sandbox is destroyed.
    const auto unlock = qScopeGuard([&] {
        QFile::setPermissions(box.PathOf(locked), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner);
    });
    // Without this a run as root would read everything and no error would come. It is made last,
    // so that the entries are laid out with the full permissions.
    const AsUser user;
    QString message;
    try {
        ResolvePath(QFile::encodeName(full));
    } catch (const Exception &e) {
        // If nothing is thrown the message stays empty and the comparison below fails.
        message = e.Message();
    }
    QCOMPARE(message,
             QStringLiteral("Unable to open ") + full + QStringLiteral(": Permission denied"));
}

void tst_OpenPath::loadsAsLoadAndOk_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("framed");

    QTest::newRow("folder of bitmaps") << QStringList{"f/", "f/a.bmp", "f/b.bmp", "f/c.ico"} << "f"
                                       << " 2 [.bmp] Loaded"
                                       << "";
    QTest::newRow("folder of icons") << QStringList{"f/", "f/a.ico", "f/b.ico", "f/c.ico"} << "f"
                                     << " 3 [.ico] Loaded"
                                     << "";
    // B.BMP is counted along with a.bmp, so the type is matched without regard to case, while the
    // framed name keeps its own.
    QTest::newRow("picture") << QStringList{"f/", "f/a.bmp", "f/B.BMP", "f/c.ico"} << "f/B.BMP"
                             << " 2 [.bmp] Loaded"
                             << "B.BMP";
    QTest::newRow("icon") << QStringList{"f/", "f/a.bmp", "f/b.ico", "f/c.ico"} << "f/c.ico"
                          << " 2 [.ico] Loaded"
                          << "c.ico";
}

// Checks that opening a path leaves the same state as a load from the dialog: folder, current
// directory, status, and the folder where the dialog opens next.
void tst_OpenPath::loadsAsLoadAndOk()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, path);
    QFETCH(QString, status);
    QFETCH(QString, framed);
    const Sandbox box;
    MakeEntries(box, entries);
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The load is over when this returns, so the state can be compared at once, with no waiting.
    OpenPath(form, QFile::encodeName(box.PathOf(path)));
    const QString folder = Canonical(box.PathOf(QStringLiteral("f")));
    QCOMPARE(form.LoadDir, folder);
    QCOMPARE(QDir::currentPath(), folder);
    QCOMPARE(form.Loading->text(), status);
    const TControl *current = form.Display->Current();
    QCOMPARE(current ? &CellNamed(form, framed)->_Image : nullptr,
             framed.isEmpty() ? nullptr : &CellNamed(form, framed)->_Image);

    // The next Load opens where this one was, as after any load.
    QString opensAt;
    // Set up before LoadClick, which does not return until the dialog is closed; rejecting it
    // keeps the gallery as it is.
    WhenModal<TLoadPathDlg>([&opensAt](TLoadPathDlg *dialog) {
        opensAt = dialog->DirectoryListBox1->Directory();
        dialog->reject();
    });
    // Moves the current directory away, so that the dialog can find the folder only from what the
    // form remembers.
    QDir::setCurrent(QDir::rootPath());
    form.LoadClick();
    QCOMPARE(opensAt, folder);
}

void tst_OpenPath::framesThePictureInView()
{
    const Sandbox box;
    MakeEntries(box, TallPictures(QStringLiteral("f"), 30));
    TMainForm form;
    SizeDisplayTo(form, 170);
    // Keyboard focus goes only to a widget in the active window, so the focus check below depends
    // on this.
    QVERIFY(QTest::qWaitForWindowActive(&form));

    OpenPath(form, QFile::encodeName(box.PathOf(QStringLiteral("f/p25.bmp"))));
    const TCombo *cell = CellNamed(form, QStringLiteral("p25.bmp"));
    QVERIFY(cell);
    QCOMPARE(form.Display->Current(), &cell->_Image);
    // Shows that the gallery really scrolled; without it the two checks below could pass for a
    // picture that was in view from the start.
    QVERIFY(form.Display->verticalScrollBar()->value() > 0);
    QVERIFY(InView(*form.Display, &cell->_Image));
    QVERIFY(InView(*form.Display, &cell->_Label));
    QTRY_VERIFY(form.Display->hasFocus());
    // Else the style leaves the frame undrawn until a key is pressed.
    QVERIFY(form.testAttribute(Qt::WA_KeyboardFocusChange));
}

// Loads a good folder first, then tries two bad paths, one missing and one of another kind. Both
// must be refused before anything in the form or the current directory changes.
void tst_OpenPath::errorLeavesTheGallery()
{
    const Sandbox box;
    MakeEntries(box, {"f/", "f/a.bmp", "f/b.bmp", "other.txt!"});
    TMainForm form;
    form.show();
    OpenPath(form, QFile::encodeName(box.PathOf(QStringLiteral("f"))));
    const QString folder = form.LoadDir;

    for (const QString &bad :
         {box.PathOf(QStringLiteral("gone")), box.PathOf(QStringLiteral("other.txt"))}) {
        // Called directly, OpenPath throws to its caller; the error box belongs to the ways in
        // through OpenWhenShown and a drop.
        QVERIFY_THROWS_EXCEPTION(Exception, OpenPath(form, QFile::encodeName(bad)));
        QCOMPARE(form.Combos.size(), 2);
        QCOMPARE(form.LoadDir, folder);
        QCOMPARE(form.LoadExt, QStringLiteral(".bmp"));
        QCOMPARE(QDir::currentPath(), folder);
        QCOMPARE(form.Loading->text(), QStringLiteral(" 2 [.bmp] Loaded"));
    }
}

// The rows vary when the listing comes in, before or after the window shows, and whether it
// succeeds. In the error text %1 stands for the full path, and the box closes the sentence with a
// full stop that the exception's own message lacks.
void tst_OpenPath::opensOnceShown_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("listedFirst"); // else once the window has shown
    QTest::addColumn<bool>("userLoads");   // a load of the user's before the listing is in
    QTest::addColumn<QString>("error");    // the error box's text, empty for none

    QTest::newRow("a folder, listed before the window shows") << "f" << true << false << "";
    QTest::newRow("a folder, listed after") << "f" << false << false << "";
    QTest::newRow("the user's load meanwhile wins") << "f" << false << true << "";
    QTest::newRow("nothing there: the error box once the window shows")
        << "gone" << true << false << "Unable to open %1: No such file or directory.";
    QTest::newRow("nothing there, found after the window shows")
        << "gone" << false << false << "Unable to open %1: No such file or directory.";
}

// The path is listed on a thread of its own while the window starts, and loaded once the
// window is on the screen, where the load can show its first screen; the window goes on while
// the listing is not in. Here the test hands the listing over, when the row says.
void tst_OpenPath::opensOnceShown()
{
    QFETCH(QString, path);
    QFETCH(bool, listedFirst);
    QFETCH(bool, userLoads);
    QFETCH(QString, error);

    const Sandbox box;
    MakeEntries(box, {"f/", "f/a.bmp", "f/b.bmp", "mine/", "mine/m.bmp"});
    TMainForm form;
    QPromise<ListedPath> listing;
    // Does the work of the listing thread: a failure of ListPath is stored in the promise, to be
    // thrown again where the result is taken. The finish has to follow in both cases, for without
    // it the future would never end.
    const auto handOver = [&listing, &box, &path] {
        try {
            listing.addResult(ListPath(QFile::encodeName(box.PathOf(path))));
        } catch (...) {
            listing.setException(std::current_exception());
        }
        listing.finish();
    };
    // Started but not finished, the promise looks like a listing still under way.
    listing.start();
    OpenWhenShown(form, listing.future());
    if (listedFirst)
        handOver();
    // Lets events run while the window is hidden: even a listing that is already in must not load
    // anything yet.
    QTest::qWait(100);
    QVERIFY(form.Combos.isEmpty());
    QString shown;
    // Set up before the window shows, since with the listing already in the box may open while the
    // exposure is still being waited for.
    if (!error.isEmpty())
        WhenModal<QMessageBox>([&shown](QMessageBox *box) {
            shown = box->text();
            box->accept();
        });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (!listedFirst) {
        // Not frozen: this thread itself hands the listing over, later.
        QTest::qWait(100);
        QVERIFY(form.Combos.isEmpty());
        // A load from elsewhere while the listing is out; its one picture tells it apart from the
        // two in f.
        if (userLoads)
            OpenPath(form, QFile::encodeName(box.PathOf(QStringLiteral("mine"))));
        handOver();
    }
    if (!error.isEmpty()) {
        QTRY_COMPARE(shown, error.arg(box.PathOf(path)));
        QVERIFY(form.Combos.isEmpty());
    } else if (userLoads) {
        // A fixed wait, because the count is right already: what is tested is that the late
        // listing does not replace the user's load.
        QTest::qWait(100);
        QCOMPARE(form.Combos.size(), 1);
        QCOMPARE(form.LoadDir, box.PathOf(QStringLiteral("mine")));
    } else {
        QTRY_COMPARE(form.Combos.size(), 2);
        QCOMPARE(form.LoadDir, box.PathOf(path));
        QCOMPARE(form.Loading->text(), QStringLiteral(" 2 [.bmp] Loaded"));
    }
}

// Shown already when the listing comes, the window has its pictures read while it is being
// put on the screen, before any cell is made; the cells come once it is there, with the size
// the window manager gave it meanwhile, and its first frame shows them: the whole of that first
// screen is kept.
void tst_OpenPath::readsWhileTheWindowShows()
{
    const int count = 80;
    const Sandbox box;
    MakeEntries(box, TallPictures(QStringLiteral("f"), count));
    TMainForm form;
    // Installed before the window shows, so as not to miss the first paint.
    const FirstPaint firstPaint(form.Display->viewport(), form);
    form.show();
    QPromise<ListedPath> listing;
    // The listing is complete before the form gets its future, so only the notice of its end is
    // still to be delivered.
    listing.start();
    listing.addResult(ListPath(QFile::encodeName(box.PathOf(QStringLiteral("f")))));
    listing.finish();
    OpenWhenShown(form, listing.future());
    // The listing's end, and not the window's exposure yet.
    QCoreApplication::sendPostedEvents();
    // The load has begun and the folder is set, but the cells wait for the window to be on the
    // screen.
    QVERIFY(form.ListedBegun());
    QVERIFY(form.Combos.isEmpty());
    QCOMPARE(form.LoadDir, box.PathOf(QStringLiteral("f")));
    const int shownHeight = form.Display->viewport()->height();
    // Stands in for a window manager that changes the size during showing. A load that reckoned
    // its first screen from the earlier height would fall 400 short.
    form.resize(form.width(), form.height() + 400);
    // Read before the exposure, with no event processed, as a listing that comes early finds
    // them: the load then repaints nothing before its first screen.
    const QDeadlineTimer deadline(5000);
    // One deadline serves all the pictures, so the wait is 5 seconds at most in total. Sleeping,
    // unlike QTest::qWait, handles no events, so the exposure cannot come in between.
    for (int i = 0; i < count; ++i) {
        while (!form.Pictures()->Ready(i) && !deadline.hasExpired())
            QThread::msleep(1);
    }

    // Here events run again: the exposure arrives and the cells are made.
    QTRY_COMPARE(form.Combos.size(), count);
    QVERIFY(!form.ListedBegun());
    // The first screen in the window's first frame, painted by the load before its end.
    QVERIFY(firstPaint.Cells() > 0);
    // Fewer than all 80 means that the first frame was painted while the load was still making
    // cells, not after its end.
    QVERIFY(firstPaint.Cells() < count);
    QCOMPARE(form.Loading->text(), QStringLiteral(" 80 [.bmp] Loaded"));
    const int screen = form.Display->viewport()->height();
    QCOMPARE(screen, shownHeight + 400);
    int kept = 0;
    for (const TCombo *cell : std::as_const(form.Combos)) {
        // Only cells that begin within the grown screen belong to the first screen; nothing is
        // asked of those below it.
        if (cell->_Image.Top() >= screen)
            continue;
        QCOMPARE(form.Pictures()->State(cell->Entry), PictureState::Kept);
        // Adds 1 for a cell that begins below the earlier height, so in the 400 gained. With rows
        // 115 apart at least three rows begin there.
        kept += cell->_Image.Top() >= shownHeight;
    }
    QVERIFY(kept > 0); // some of them only on the grown screen
}

// Dropped names are relative to the sandbox, and %1 in the error stands for the sandbox's path.
void tst_OpenPath::drop_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("framed");
    QTest::addColumn<QString>("error");

    QTest::newRow("folder") << QStringList{"icons"} << " 1 [.ico] Loaded"
                            << ""
                            << "";
    QTest::newRow("picture") << QStringList{"bitmaps/b.BMP"} << " 2 [.bmp] Loaded"
                             << "b.BMP"
                             << "";
    // The icons folder after the picture is ignored; it is neither loaded nor an error.
    QTest::newRow("several: the first")
        << QStringList{"bitmaps/a.bmp", "icons"} << " 2 [.bmp] Loaded"
        << "a.bmp"
        << "";
    QTest::newRow("missing: the error box, nothing loaded")
        << QStringList{"gone"} << ""
        << ""
        << "Unable to open %1/gone: No such file or directory.";
}

// A drop is taken whether or not its path turns out to exist; a bad path is reported afterwards in
// the error box.
void tst_OpenPath::drop()
{
    QFETCH(QStringList, dropped);
    QFETCH(QString, status);
    QFETCH(QString, framed);
    QFETCH(QString, error);
    const Sandbox box;
    MakeEntries(box, {"bitmaps/", "bitmaps/a.bmp", "bitmaps/b.BMP", "icons/", "icons/x.ico"});
    TMainForm form;
    AcceptDroppedPaths(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QStringList paths;
    for (const QString &name : dropped)
        paths << box.PathOf(name);
    const std::unique_ptr<QMimeData> mime(UrlsOf(paths));
    QString shown;
    if (!error.isEmpty()) {
        WhenModal<QMessageBox>([&shown](QMessageBox *box) {
            shown = box->text();
            box->accept();
        });
    }
    // Drop offers both copying and moving unless told otherwise, so the window has a choice to
    // make here.
    const auto [taken, action] = Drop(form, *mime);
    QVERIFY(taken);
    // The file manager keeps its files.
    QCOMPARE(action, Qt::CopyAction);
    if (!error.isEmpty()) {
        // The box may open only after the drop has returned, so the text is waited for.
        QTRY_COMPARE(shown, error.arg(box.Path()));
        QVERIFY(form.Combos.isEmpty());
        return;
    }
    QTRY_COMPARE(form.Loading->text(), status);
    // A dropped folder is loaded itself; for a picture it is the folder that holds it.
    const QString folder =
        QFileInfo(paths.first()).isDir() ? paths.first() : QFileInfo(paths.first()).path();
    QCOMPARE(form.LoadDir, Canonical(folder));
    if (!framed.isEmpty())
        QCOMPARE(form.Display->Current(), &CellNamed(form, framed)->_Image);
}

// In each row the drag must be refused on entry, so that the file manager can show that nothing
// would happen.
void tst_OpenPath::dropRefused_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("a web address") << "url";
    QTest::newRow("text, no address") << "text";
    QTest::newRow("a file that may only be moved") << "move";
}

void tst_OpenPath::dropRefused()
{
    QFETCH(QString, kind);
    const Sandbox box;
    MakeEntries(box, {"a.bmp"});
    TMainForm form;
    AcceptDroppedPaths(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    std::unique_ptr<QMimeData> mime;
    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    if (kind == QLatin1String("url")) {
        // The local picture comes second and could be opened, but the first URL decides.
        mime.reset(UrlsOf({QStringLiteral("https://example.org/a.bmp"), box.PathOf("a.bmp")}));
    } else if (kind == QLatin1String("text")) {
        mime = std::make_unique<QMimeData>();
        // The text is the path of a real picture, so the refusal rests on the kind of data and not
        // on a path that leads nowhere.
        mime->setText(box.PathOf(QStringLiteral("a.bmp")));
    } else {
        mime.reset(UrlsOf({box.Path()}));
        // The folder could be loaded, but copying is the only action the window chooses, and it is
        // not offered here.
        actions = Qt::MoveAction;
    }
    QCOMPARE(Drop(form, *mime, actions).first, false);
    // Gives a load that was put off the time to show itself before the gallery is checked for
    // being empty.
    QTest::qWait(50);
    QVERIFY(form.Combos.isEmpty());
    QVERIFY(form.LoadDir.isEmpty());
}

// The byte E9 alone is an accented e in Latin-1 but an unfinished sequence in UTF-8, while FF and
// FE occur nowhere in UTF-8. The last row writes its escapes in lower case, which means the same
// in a URL.
void tst_OpenPath::nameThatIsNotUtf8_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("encoded"); // in a file manager's URL
    QTest::addColumn<bool>("dropped");

    // A \x escape takes in every hex digit that follows. The dot ends it here; a name going on
    // with a letter from a to f would need the literal split.
    QTest::newRow("Latin-1, on the command line")
        << QByteArray("caf\xe9.bmp") << QByteArray("caf%E9.bmp") << false;
    QTest::newRow("Latin-1, dropped")
        << QByteArray("caf\xe9.bmp") << QByteArray("caf%E9.bmp") << true;
    QTest::newRow("never UTF-8, on the command line")
        << QByteArray("\xff\xfe.bmp") << QByteArray("%FF%FE.bmp") << false;
    QTest::newRow("never UTF-8, dropped")
        << QByteArray("\xff\xfe.bmp") << QByteArray("%ff%fe.bmp") << true;
}

// Opens a picture whose name has no faithful form as text, and checks by its bytes that the right
// one is framed.
void tst_OpenPath::nameThatIsNotUtf8()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, encoded);
    QFETCH(bool, dropped);
    const Sandbox box;
    const RawPictures pictures(box, NamesNotUtf8());
    TMainForm form;
    AcceptDroppedPaths(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const QByteArray folder = QFile::encodeName(Canonical(box.Path()));
    if (dropped) {
        QMimeData mime;
        // The URL list is written out as bytes, so that the name's escapes arrive just as the row
        // has them. Slashes in the folder are left unescaped, and each line of such a list ends in
        // CR LF.
        mime.setData(QStringLiteral("text/uri-list"),
                     "file://" + folder.toPercentEncoding("/") + '/' + encoded + "\r\n");
        QVERIFY(Drop(form, mime).first);
        QTRY_COMPARE(form.Loading->text(), QStringLiteral(" 4 [.bmp] Loaded"));
    } else {
        OpenPath(form, folder + '/' + name);
        QCOMPARE(form.Loading->text(), QStringLiteral(" 4 [.bmp] Loaded"));
    }
    const TControl *framed = form.Display->Current();
    QVERIFY(framed);
    // Finds the cell by the address of its image and not by its name, which is what is being
    // tested.
    const auto cell = std::find_if(form.Combos.cbegin(), form.Combos.cend(),
                                   [framed](const TCombo *c) { return &c->_Image == framed; });
    // Compares bytes, since different names that are not UTF-8 can look alike once decoded.
    QCOMPARE((*cell)->RawName(), name);
}

// A picture's name may be any bytes, but its folder's name may not: both the folder and a picture
// in it are refused.
void tst_OpenPath::folderThatIsNotUtf8()
{
    const Sandbox box;
    const QByteArray folder = QFile::encodeName(box.Path()) + "/caf\xe9";
    // Made through the system call, which takes the name as bytes; QDir would take it as text.
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    // Declared before pictures, so it runs after that is destroyed: rmdir removes only an empty
    // folder.
    const auto removeIt = qScopeGuard([&folder] { ::rmdir(folder.constData()); });
    const RawPictures pictures(box, {{"caf\xe9/a.bmp", {5, 5}}});
    // The loaded folder is text, in which this one's name would name another folder or none.
    for (const QByteArray &path : {folder, folder + "/a.bmp"}) {
        QString message;
        try {
            ResolvePath(path);
        } catch (const Exception &e) {
            message = e.Message();
        }
        // Both messages end with the same reason, and each shows the decoded form of the path that
        // was given.
        QCOMPARE(message, QStringLiteral("Unable to open ") + DecodedName(path)
                              + QStringLiteral(": the folder's name is not UTF-8"));
    }
}

// Makes a QApplication, which the forms and message boxes in these tests need.
QTEST_MAIN(tst_OpenPath)
#include "tst_openpath.moc"
