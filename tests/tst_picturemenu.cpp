// A picture's menu: opened by a right click on the picture, or by the Menu key or Shift+F10 on
// the framed one; its items do what a click, a double click and the file manager do. A blank
// cell, a caption and the empty gallery have no menu.

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusError>
#include <QMenu>
#include <QMessageBox>
#include <QtTest>

#include "Driver.h"
#include "Entries.h"
#include "FocusedLoad.h"
#include "Recorder.h"
#include "Sandbox.h"
#include "app/Main.h"
#include "app/PictureMenu.h"
#include "common/Shared.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TLabel.h"
#include "platform/gallery/TScrollBox.h"

namespace {

const QStringList Items = {"&Copy path", "Open in &editor", "Show in &folder"};

// Watches for the next popup menu: keeps its items' texts and presses key on it. A menu that
// is still open after a while is closed, so that a fault never leaves a test waiting.
class PopupWatch
{
public:
    explicit PopupWatch(Qt::Key key = Qt::Key_Escape)
    {
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this, key] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible()) {
                if (m_deadline.hasExpired())
                    m_poll.stop();
                return;
            }
            m_poll.stop();
            for (const QAction *action : menu->actions())
                Texts << action->text();
            QTest::keyClick(menu, key);
            if (menu->isVisible())
                menu->close();
        });
        m_poll.start(10);
    }

    QStringList Texts;

private:
    QTimer m_poll;
    QDeadlineTimer m_deadline{10'000};
};

// A file manager on the session bus, on a connection of its own: records what it is asked
// to show.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    FakeFileManager()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              QStringLiteral("file-manager")))
    {
        if (!m_bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                                  QDBusConnection::ExportAllSlots)
            || !m_bus.registerService(QStringLiteral("org.freedesktop.FileManager1")))
            qFatal("cannot register the file manager: %s", qPrintable(m_bus.lastError().message()));
    }
    ~FakeFileManager() override
    {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
    }

    QStringList Shown;

public slots:
    void ShowItems(const QStringList &uris, const QString &) { Shown = uris; }

private:
    QDBusConnection m_bus;
};

// A right click at a gallery position (content coordinates), through the window system.
void RightClick(TMainForm &form, QPoint content)
{
    const QPoint inViewport = content - form.Display->ToContent({0, 0});
    QTest::mouseClick(form.windowHandle(), Qt::RightButton, {},
                      form.Display->viewport()->mapTo(&form, inViewport));
}

// Opens the menu of the second picture as a user would: a right click on it, or the key on
// it once the frame is there.
void OpenOnSecond(TMainForm &form, const QString &how)
{
    TControl *second = &form.Combos.at(1)->_Image;
    if (how == QLatin1String("right click")) {
        RightClick(form, second->BoundsRect().center());
        return;
    }
    QTest::keyClick(form.Display, Qt::Key_Right);
    QCOMPARE(form.Display->Current(), second);
    if (how == QLatin1String("Menu key"))
        QTest::keyClick(form.Display, Qt::Key_Menu);
    else
        QTest::keyClick(form.Display, Qt::Key_F10, Qt::ShiftModifier);
}

} // namespace

class tst_PictureMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vistaro")); }
    void init() { QGuiApplication::clipboard()->setText(QStringLiteral("before")); }
    void items_data();
    void items();
    void none_data();
    void none();
    void showInFolder_data();
    void showInFolder();
};

void tst_PictureMenu::items_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("key");

    QTest::newRow("right click, Copy path") << "right click" << int(Qt::Key_C);
    QTest::newRow("right click, Open in editor") << "right click" << int(Qt::Key_E);
    QTest::newRow("Menu key, Copy path") << "Menu key" << int(Qt::Key_C);
    QTest::newRow("Menu key, Open in editor") << "Menu key" << int(Qt::Key_E);
    QTest::newRow("Shift+F10, Copy path") << "Shift+F10" << int(Qt::Key_C);
    QTest::newRow("Shift+F10, Open in editor") << "Shift+F10" << int(Qt::Key_E);
    QTest::newRow("right click, Escape: nothing") << "right click" << int(Qt::Key_Escape);
}

void tst_PictureMenu::items()
{
    QFETCH(QString, how);
    QFETCH(int, key);
    const Sandbox box;
    TMainForm form;
    const PictureMenu menu(form);
    LoadFocused(form, box, {"a.bmp", "b.bmp", "c.bmp"});
    const QString out = box.PathOf(QStringLiteral("argv"));
    EditorName = WriteRecorder(box.PathOf(QStringLiteral("tools/rec")), out);
    const QString path = box.PathOf(QStringLiteral("b.bmp"));

    const PopupWatch watch{Qt::Key(key)};
    OpenOnSecond(form, how);
    QTRY_COMPARE(watch.Texts, Items);

    const QString clipboard = QGuiApplication::clipboard()->text();
    if (key == Qt::Key_C) {
        QCOMPARE(clipboard, path);
        QCOMPARE(form.Loading->text(), QStringLiteral("Copied to clipboard"));
        QTest::qWait(200);
        QVERIFY(!QFile::exists(out));
    } else if (key == Qt::Key_E) {
        QTRY_VERIFY(QFile::exists(out));
        QCOMPARE(Recorded(out).last(), path);
        // What a double click does after its click, no more: the path is not copied.
        QCOMPARE(clipboard, QStringLiteral("before"));
    } else {
        QTest::qWait(200);
        QCOMPARE(clipboard, QStringLiteral("before"));
        QVERIFY(!QFile::exists(out));
    }
}

void tst_PictureMenu::none_data()
{
    QTest::addColumn<QStringList>("folder");
    QTest::addColumn<QString>("how");

    QTest::newRow("right click on a blank cell") << QStringList{"broken.bmp!"} << "right click";
    QTest::newRow("right click on a caption") << QStringList{"a.bmp"} << "caption";
    QTest::newRow("right click beside the pictures") << QStringList{"a.bmp"} << "beside";
    QTest::newRow("Menu key, no picture to frame") << QStringList{"broken.bmp!"} << "Menu key";
    QTest::newRow("Shift+F10, no picture to frame") << QStringList{} << "Shift+F10";
}

void tst_PictureMenu::none()
{
    QFETCH(QStringList, folder);
    QFETCH(QString, how);
    const Sandbox box;
    TMainForm form;
    const PictureMenu menu(form);
    LoadFocused(form, box, folder);

    const PopupWatch watch;
    if (how == QLatin1String("right click"))
        RightClick(form, {12, 27}); // where the blank cell sits
    else if (how == QLatin1String("caption"))
        RightClick(form, form.Combos.first()->_Label.BoundsRect().center());
    else if (how == QLatin1String("beside"))
        RightClick(form, {150, 30});
    else if (how == QLatin1String("Menu key"))
        QTest::keyClick(form.Display, Qt::Key_Menu);
    else
        QTest::keyClick(form.Display, Qt::Key_F10, Qt::ShiftModifier);
    QTest::qWait(100);
    QCOMPARE(watch.Texts, QStringList());
}

void tst_PictureMenu::showInFolder_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("fileManager");
    // What xdg-mime names as the default for folders.
    QTest::addColumn<QString>("folderDefault");
    // The stand-in xdg-open: "records" its arguments, "fails" with status 3, or is "missing".
    QTest::addColumn<QString>("xdgOpen");
    QTest::addColumn<bool>("opened");

    QTest::newRow("right click, a file manager on the bus")
        << "right click" << true << "vistaro.desktop"
        << "records" << false;
    QTest::newRow("Shift+F10, a file manager on the bus") << "Shift+F10" << true << ""
                                                          << "records" << false;
    QTest::newRow("Menu key, none: xdg-open on the folder") << "Menu key" << false << ""
                                                            << "records" << true;
    QTest::newRow("none, another program's folders: xdg-open")
        << "Menu key" << false << "org.example.Files.desktop"
        << "records" << true;
    QTest::newRow("none, folders are ours: the error box, no xdg-open")
        << "Menu key" << false << "vistaro.desktop"
        << "records" << false;
    QTest::newRow("none, xdg-open fails: the error box") << "Menu key" << false << ""
                                                         << "fails" << false;
    QTest::newRow("none, no xdg-open: the error box") << "Menu key" << false << ""
                                                      << "missing" << false;
}

void tst_PictureMenu::showInFolder()
{
    QFETCH(QString, how);
    QFETCH(bool, fileManager);
    QFETCH(QString, folderDefault);
    QFETCH(QString, xdgOpen);
    QFETCH(bool, opened);
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus: run under dbus-run-session, as CTest does");
    QGuiApplication::setDesktopFileName(QStringLiteral("vistaro"));
    const Sandbox box;
    TMainForm form;
    const PictureMenu menu(form);
    LoadFocused(form, box, {"a.bmp", "My b.bmp"});
    const QString bin = box.PathOf(QStringLiteral("bin"));
    const QString out = box.PathOf(QStringLiteral("opened"));
    if (xdgOpen == QLatin1String("records"))
        WriteRecorder(bin + QStringLiteral("/xdg-open"), out);
    else if (xdgOpen == QLatin1String("fails"))
        WriteScript(bin + QStringLiteral("/xdg-open"), "touch '" + out.toUtf8() + "'; exit 3");
    WriteScript(bin + QStringLiteral("/xdg-mime"), "echo '" + folderDefault.toUtf8() + "'");
    // Without xdg-open, the stand-ins' folder is all there is on PATH.
    const PathPrefix path(bin);
    if (xdgOpen == QLatin1String("missing"))
        qputenv("PATH", QFile::encodeName(bin));
    std::unique_ptr<FakeFileManager> manager;
    if (fileManager)
        manager = std::make_unique<FakeFileManager>();
    // Any message box is answered, so that one where none belongs fails the test, not hangs it.
    QString error;
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, &boxes, [&error] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            error = box->windowTitle() + QLatin1Char('|') + box->text();
            box->accept();
        }
    });
    boxes.start(10);

    const PopupWatch watch{Qt::Key_F};
    OpenOnSecond(form, how);
    QTRY_COMPARE(watch.Texts, Items);
    if (fileManager) {
        QTRY_COMPARE(manager->Shown,
                     QStringList{QUrl::fromLocalFile(box.PathOf("My b.bmp")).toString()});
        QTest::qWait(200);
        QVERIFY(!QFile::exists(out));
        QCOMPARE(error, QString());
    } else if (opened) {
        QTRY_VERIFY(QFile::exists(out));
        QCOMPARE(Recorded(out).mid(1), QStringList{box.Path()});
        QTest::qWait(200);
        QCOMPARE(error, QString());
    } else {
        QTRY_VERIFY(!error.isEmpty());
        QCOMPARE(error, QStringLiteral("Vistaro|No file manager could show the folder ")
                            + box.Path() + QLatin1Char('.'));
        // A second gallery is never started, not even by way of xdg-open.
        if (!folderDefault.isEmpty())
            QVERIFY(!QFile::exists(out));
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

QTEST_MAIN(tst_PictureMenu)
#include "tst_picturemenu.moc"
