// The directory list: its lines, the rules for setting its folder, and what a move does to
// the process's current directory and the linked file list.

#include <sys/stat.h>
#include <unistd.h>

#include <QMessageBox>
#include <QtTest>

#include "Entries.h"
#include "ModalCatcher.h"
#include "Sandbox.h"
#include "platform/controls/ListRows.h"
#include "platform/controls/TDirectoryListBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/forms/Exception.h"

namespace {

// Gathers the text of every row from top to bottom, so that a whole list can be compared at once.
QStringList Lines(const TDirectoryListBox &list)
{
    QStringList lines;
    for (int i = 0; i < list.count(); ++i)
        lines << list.item(i)->text();
    return lines;
}

// The chain of folders from the root down to path, as the list shows it.
QStringList Chain(const QString &path)
{
    return QStringList{"/"} + path.split('/', Qt::SkipEmptyParts);
}

} // namespace

// Drives a TDirectoryListBox inside a temporary folder and checks that its rows, its Directory,
// the process's current directory, a linked TFileListBox and the DirectoryChanged signal agree
// after each move. A Sandbox has to be created before the list, because the list starts at the
// current directory, which is then the sandbox. Refused moves are tested from both sides: called
// from code, SetDirectory throws and leaves everything as it was; started with the mouse, the same
// failure ends in a message box.
class tst_DirectoryListBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vistaro")); }
    void startsAtTheCurrentDirectory();
    void lines();
    void linesAtTheRoot();
    void setDirectory_data();
    void setDirectory();
    void cannotEnter_data();
    void cannotEnter();
    void vanishedLineShowsError();
};

void tst_DirectoryListBox::startsAtTheCurrentDirectory()
{
    Sandbox sandbox;
    TDirectoryListBox list;
    QCOMPARE(list.Directory(), sandbox.Path());
    TFileListBox files;
    // Linking alone must hand over the folder; no move of the directory list follows.
    list.SetFileList(&files);
    QCOMPARE(files.Directory(), sandbox.Path());
}

void tst_DirectoryListBox::lines()
{
    Sandbox sandbox;
    MakeEntries(sandbox, {"b/", "a/", ".hidden/", "img10/", "img9/", "ln>a", "x.bmp", "pipe|",
                          "gone>nowhere"});
    // The byte 0xff cannot occur in UTF-8, so the folder is made with mkdir from raw bytes instead
    // of through a QString.
    const QByteArray raw = QFile::encodeName(sandbox.Path()) + "/bad\xff";
    QCOMPARE(::mkdir(raw.constData(), 0700), 0);
    // Declared after the sandbox, so it runs before the sandbox is destroyed and takes this folder
    // out first.
    const auto removeIt = qScopeGuard([&raw] { ::rmdir(raw.constData()); });

    TDirectoryListBox list;
    const QStringList chain = Chain(sandbox.Path());
    // Hidden folders and names that cannot be entered by name are left out; a link to a
    // folder is a folder.
    QCOMPARE(Lines(list), chain + QStringList({"a", "b", "img9", "img10", "ln"}));
    // The chain ends with the folder the list is at, and that row is the current one; sub-folders
    // start at the row after it.
    QCOMPARE(list.currentRow(), chain.size() - 1);
    QCOMPARE(list.LinePath(0), QStringLiteral("/"));
    QCOMPARE(list.LinePath(chain.size() - 1), sandbox.Path());
    QCOMPARE(list.LinePath(chain.size()), sandbox.PathOf("a"));
    // Each folder of the chain lies one level deeper than the one above, and all sub-folders share
    // the next level. With a chain of 3 rows the levels run 0, 1, 2 and then 3 for every remaining
    // row.
    for (int i = 0; i < list.count(); ++i)
        QCOMPARE(list.item(i)->data(ListRows::LevelRole).toInt(), std::min<int>(i, chain.size()));
}

void tst_DirectoryListBox::linesAtTheRoot()
{
    Sandbox sandbox;
    TDirectoryListBox list;
    list.SetDirectory(QStringLiteral("/"));
    QCOMPARE(list.Directory(), QStringLiteral("/"));
    QCOMPARE(list.item(0)->text(), QStringLiteral("/"));
    QCOMPARE(list.currentRow(), 0);
    QVERIFY(Lines(list).contains("tmp"));
    // The root already ends in a slash, so joining must give "/tmp" and not "//tmp".
    QCOMPARE(list.LinePath(Lines(list).indexOf("tmp")), QStringLiteral("/tmp"));
}

void tst_DirectoryListBox::setDirectory_data()
{
    // The sandbox path is known only once the test runs, so the rows use "=" in its place and
    // setDirectory() fills it in.
    QTest::addColumn<QString>("to"); // "=" the sandbox
    QTest::addColumn<QString>("at");
    QTest::addColumn<int>("changes");

    QTest::newRow("empty name: ignored") << ""
                                         << "=" << 0;
    QTest::newRow("the folder it is at: nothing") << "="
                                                  << "=" << 0;
    QTest::newRow("a sub-folder") << "=/sub"
                                  << "=/sub" << 1;
    QTest::newRow("a relative name, from the current directory") << "sub"
                                                                 << "=/sub" << 1;
    QTest::newRow("a closing slash") << "=/sub/"
                                     << "=/sub" << 1;
    // The move ends in the folder it began in, yet one change is expected, whereas the row that
    // names that folder plainly expects none.
    QTest::newRow("up with dot-dot: read back as a plain path") << "=/sub/.."
                                                                << "=" << 1;
    // The link's own name must not survive: Directory, the current directory and the signal all
    // give the target's path.
    QTest::newRow("through a link: as the system names it") << "=/link"
                                                            << "=/sub" << 1;
    QTest::newRow("the root") << "/"
                              << "/" << 1;
}

void tst_DirectoryListBox::setDirectory()
{
    QFETCH(QString, to);
    QFETCH(QString, at);
    QFETCH(int, changes);

    Sandbox sandbox;
    MakeEntries(sandbox, {"sub/", "sub/in.bmp", "link>sub"});
    // Names without "=" stay as they are, so "sub" remains relative and the empty name remains
    // empty.
    to.replace('=', sandbox.Path());
    at.replace('=', sandbox.Path());
    TDirectoryListBox list;
    TFileListBox files;
    files.SetMask(QStringLiteral("*.bmp"));
    list.SetFileList(&files);
    // The spy is attached after the file list is linked, so only signals from the SetDirectory
    // call below are counted.
    QSignalSpy moved(&list, &TDirectoryListBox::DirectoryChanged);

    list.SetDirectory(to);
    QCOMPARE(list.Directory(), at);
    QCOMPARE(QDir::currentPath(), at);
    QCOMPARE(files.Directory(), at);
    // Only the chain rows are compared, as the sub-folders that follow depend on the folder, and
    // for "/" on the machine.
    QCOMPARE(Lines(list).mid(0, Chain(at).size()), Chain(at));
    QCOMPARE(moved.size(), changes);
    if (changes)
        QCOMPARE(moved.first().first().toString(), at);
    // The one bitmap lies in sub, so the count shows that the file list has really read the new
    // folder.
    QCOMPARE(files.count(), at.endsWith("/sub") ? 1 : 0);
}

void tst_DirectoryListBox::cannotEnter_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");

    QTest::newRow("does not exist") << "gone"
                                    << "Invalid filename";
    QTest::newRow("below one that does not exist") << "gone/deeper"
                                                   << "Invalid filename";
    QTest::newRow("a file") << "a.bmp"
                            << "Invalid filename";
    QTest::newRow("a broken link") << "broken"
                                   << "Invalid filename";
    // Permission bits do not stop the superuser, so under that account this row would end in "no
    // error".
    if (::geteuid() != 0) // the superuser enters any folder
        QTest::newRow("no permission") << "locked"
                                       << "File access denied";
}

void tst_DirectoryListBox::cannotEnter()
{
    QFETCH(QString, to);
    QFETCH(QString, message);

    Sandbox sandbox;
    MakeEntries(sandbox, {"a.bmp", "broken>nowhere", "locked/"});
    // Entering a folder needs its execute permission; with read permission alone it exists but
    // chdir is refused.
    QFile::setPermissions(sandbox.PathOf("locked"), QFileDevice::ReadOwner);
    // Gives the owner full rights again on every way out of the test, before the sandbox, declared
    // earlier, is destroyed.
    const auto unlock = qScopeGuard([&] {
        QFile::setPermissions(sandbox.PathOf("locked"), QFileDevice::ReadOwner
                                                            | QFileDevice::WriteOwner
                                                            | QFileDevice::ExeOwner);
    });
    TDirectoryListBox list;
    const QStringList before = Lines(list);
    QSignalSpy moved(&list, &TDirectoryListBox::DirectoryChanged);
    try {
        list.SetDirectory(sandbox.PathOf(to));
        QFAIL("no error");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), message);
    }
    // A refused move must leave no trace: same folder, same current directory, same rows and no
    // signal.
    QCOMPARE(list.Directory(), sandbox.Path());
    QCOMPARE(QDir::currentPath(), sandbox.Path());
    QCOMPARE(Lines(list), before);
    QVERIFY(moved.isEmpty());
}

void tst_DirectoryListBox::vanishedLineShowsError()
{
    Sandbox sandbox;
    MakeEntries(sandbox, {"sub/"});
    TDirectoryListBox list;
    list.show();
    // The last match is taken because a folder of the chain above could also be called "sub", and
    // sub-folders come after the chain.
    const int row = Lines(list).lastIndexOf("sub");
    QVERIFY(QDir(sandbox.Path()).rmdir("sub"));

    QString message;
    // The handler has to be set up before the clicks, since the modal box opens while the double
    // click is being handled.
    WhenModal<QMessageBox>([&message](QMessageBox *box) {
        message = box->text();
        box->accept();
    });
    // The list still holds its row for the removed folder, so the clicks land on a line whose
    // folder is gone.
    const QPoint at = list.visualItemRect(list.item(row)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    // The box shows the exception's text with a full stop added; cannotEnter() expects the same
    // words without one.
    QCOMPARE(message, QStringLiteral("Invalid filename."));
    QCOMPARE(list.Directory(), sandbox.Path());
}

QTEST_MAIN(tst_DirectoryListBox)
#include "tst_directorylistbox.moc"
