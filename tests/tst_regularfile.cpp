// Opening only regular files: what each kind of entry gives, that the others are never opened,
// and reading with a bound.

#include <QtTest>

#include "Entries.h"
#include "OpenWatch.h"
#include "Sandbox.h"
#include "platform/files/RegularFile.h"

// Lets QTest keep the state in a data column, which stores its values as QVariant.
Q_DECLARE_METATYPE(RegularFile::State)

class tst_RegularFile : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void readsUpToItsBound_data();
    void readsUpToItsBound();
};

// Links count as what they lead to, so a link to a FIFO is refused like the FIFO itself. A broken
// link and a path that runs through a regular file both count as missing.
void tst_RegularFile::kinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<RegularFile::State>("state");
    QTest::addColumn<bool>("watch"); // must not be opened, by this or by anything else

    using State = RegularFile::State;
    QTest::newRow("regular file") << "pic.bmp" << State::Open << false;
    QTest::newRow("link to a regular file") << "link.bmp" << State::Open << false;
    QTest::newRow("FIFO") << "pipe.bmp" << State::NotRegular << true;
    QTest::newRow("link to a FIFO") << "pipelink.bmp" << State::NotRegular << true;
    QTest::newRow("folder") << "old.bmp" << State::NotRegular << true;
    // Anything on the system may open the device itself, so it is not watched.
    QTest::newRow("link to a device") << "null.bmp" << State::NotRegular << false;
    QTest::newRow("broken link") << "gone.bmp" << State::Missing << false;
    QTest::newRow("missing") << "none.bmp" << State::Missing << false;
    QTest::newRow("below a file") << "pic.bmp/x.bmp" << State::Missing << false;
}

// Checks that the status, IsOpen and the descriptor agree: the descriptor is negative unless the
// entry was opened.
void tst_RegularFile::kinds()
{
    QFETCH(QString, name);
    QFETCH(RegularFile::State, state);
    QFETCH(bool, watch);

    Sandbox sandbox;
    MakeEntries(sandbox, {"pic.bmp", "link.bmp>pic.bmp", "pipe.bmp|", "pipelink.bmp>pipe.bmp",
                          "old.bmp/", "null.bmp>/dev/null", "gone.bmp>nowhere"});
    // Has to be watching before the RegularFile is constructed, since an opening that came earlier
    // would go unnoticed.
    std::optional<OpenWatch> watcher;
    if (watch)
        watcher.emplace(sandbox.PathOf(name));

    const RegularFile file(QFile::encodeName(sandbox.PathOf(name)));
    QCOMPARE(file.Status(), state);
    QCOMPARE(file.IsOpen(), state == RegularFile::State::Open);
    QCOMPARE(file.Descriptor() >= 0, file.IsOpen());
    if (watcher)
        QVERIFY2(!watcher->Opened(), "opened what is not a regular file");
}

// The bound is a most, not a demand: asking for 1000 bytes of a 10-byte file succeeds with 10, and
// asking for none succeeds with an empty result.
void tst_RegularFile::readsUpToItsBound_data()
{
    QTest::addColumn<qint64>("max");
    QTest::addColumn<QByteArray>("read");

    QTest::newRow("less than the file") << qint64(4) << QByteArray("0123");
    QTest::newRow("the whole file") << qint64(10) << QByteArray("0123456789");
    QTest::newRow("more than the file") << qint64(1000) << QByteArray("0123456789");
    QTest::newRow("nothing") << qint64(0) << QByteArray();
}

void tst_RegularFile::readsUpToItsBound()
{
    QFETCH(qint64, max);
    QFETCH(QByteArray, read);

    Sandbox sandbox;
    RegularFile file(QFile::encodeName(sandbox.File("data", "0123456789")));
    QVERIFY(file.IsOpen());
    QCOMPARE(file.Size(), qint64(10));
    // Filled beforehand to show that Read replaces the contents and does not append to them, even
    // when the bound is 0.
    QByteArray bytes("left over");
    QVERIFY(file.Read(bytes, max));
    QCOMPARE(bytes, read);
}

QTEST_MAIN(tst_RegularFile)
#include "tst_regularfile.moc"
