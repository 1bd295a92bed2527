// Paths: a folder and a name joined, a stored name shown as text, and file URLs that keep
// every byte of a path.

#include <QtTest>

#include "platform/files/Paths.h"

// Runs JoinPath, DecodedName, FileUrl and LocalPath over tables of names and paths, several of
// them not valid UTF-8. Each _data method fills the rows that Qt Test hands one by one to the slot
// of the same name, so its columns must match that slot's QFETCH lines in name and type. Paths
// stay in QByteArray throughout, because a stray byte decoded into a QString cannot be recovered.
class tst_Paths : public QObject
{
    Q_OBJECT

private slots:
    void join_data();
    void join();
    void decodedName_data();
    void decodedName();
    void fileUrl_data();
    void fileUrl();
    void localPath_data();
    void localPath();
};

void tst_Paths::join_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("joined");

    QTest::newRow("a folder") << QByteArray("/pics") << QByteArray("a.bmp")
                              << QByteArray("/pics/a.bmp");
    QTest::newRow("the root") << QByteArray("/") << QByteArray("a.bmp") << QByteArray("/a.bmp");
    QTest::newRow("a folder with its closing slash")
        << QByteArray("/pics/") << QByteArray("a.bmp") << QByteArray("/pics/a.bmp");
    QTest::newRow("a name that is not UTF-8")
        << QByteArray("/pics") << QByteArray("caf\xe9.bmp") << QByteArray("/pics/caf\xe9.bmp");
}

void tst_Paths::join()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, joined);
    QCOMPARE(JoinPath(folder, name), joined);
    // The QString overload is compared only for names that survive decoding: caf\xe9.bmp comes
    // back with the three bytes of U+FFFD in place of \xe9, so its row checks the bytes alone.
    if (QString::fromUtf8(name).toUtf8() == name)
        QCOMPARE(JoinPath(QString::fromUtf8(folder), QString::fromUtf8(name)),
                 QString::fromUtf8(joined));
}

void tst_Paths::decodedName_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9.bmp") << QStringLiteral("caf\u00e9.bmp");
    QTest::newRow("Latin-1") << QByteArray("caf\xe9.bmp") << QStringLiteral("caf\uFFFD.bmp");
    QTest::newRow("bytes that are never UTF-8")
        << QByteArray("\xff\xfe.bmp") << QStringLiteral("\uFFFD\uFFFD.bmp");
    // E2 82 opens a three-byte character that the dot cannot continue. Each of the two bytes gets
    // its own U+FFFD, not one for the pair.
    QTest::newRow("a sequence cut short, then more")
        << QByteArray("a\xe2\x82.bmp") << QStringLiteral("a\uFFFD\uFFFD.bmp");
    QTest::newRow("a sequence cut short at the end")
        << QByteArray("a.bmp\xe2\x82") << QStringLiteral("a.bmp\uFFFD\uFFFD");
    // The literal is in two pieces because a hex escape takes in every hex digit after it, and the
    // a would become part of \xbf.
    QTest::newRow("a byte-order mark at the start is a character of the name")
        << QByteArray("\xef\xbb\xbf"
                      "a.bmp")
        << QStringLiteral("\uFEFFa.bmp");
}

void tst_Paths::decodedName()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(DecodedName(bytes), shown);
}

void tst_Paths::fileUrl_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("url");

    QTest::newRow("plain") << QByteArray("/pics/a.bmp") << QByteArray("file:///pics/a.bmp");
    // Left bare, # would begin the fragment, ? the query and % an escape, so they become %23, %3F
    // and %25; the slashes stay.
    QTest::newRow("a blank and signs a URL gives meaning")
        << QByteArray("/my pics/#1?%.bmp") << QByteArray("file:///my%20pics/%231%3F%25.bmp");
    QTest::newRow("UTF-8") << QByteArray("/caf\xc3\xa9.bmp") << QByteArray("file:///caf%C3%A9.bmp");
    QTest::newRow("Latin-1") << QByteArray("/caf\xe9.bmp") << QByteArray("file:///caf%E9.bmp");
    QTest::newRow("bytes that are never UTF-8")
        << QByteArray("/old/\xff\xfe.bmp") << QByteArray("file:///old/%FF%FE.bmp");
}

void tst_Paths::fileUrl()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, url);
    QCOMPARE(FileUrl(path).toEncoded(), url);
    // The way back must give the same bytes, so %E9 has to return as the single byte E9, not as
    // U+FFFD or as C3 A9.
    QCOMPARE(LocalPath(FileUrl(path)), path);
}

void tst_Paths::localPath_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("path");

    QTest::newRow("a file manager's URL, percent-encoded")
        << "file:///old/caf%E9%20x.bmp" << QByteArray("/old/caf\xe9 x.bmp");
    QTest::newRow("lower-case escapes")
        << "file:///old/%ff%fe.bmp" << QByteArray("/old/\xff\xfe.bmp");
    // A letter written as text stands for its UTF-8 bytes, C3 A9, unlike the escape %E9 above,
    // which stands for one byte.
    QTest::newRow("letters as text") << "file:///caf\u00e9.bmp" << QByteArray("/caf\xc3\xa9.bmp");
    QTest::newRow("a web address names no file") << "https://example.org/a.bmp" << QByteArray();
    QTest::newRow("another host, as Qt names its file")
        << "file://server/share/a.bmp" << QByteArray("//server/share/a.bmp");
}

void tst_Paths::localPath()
{
    QFETCH(QString, url);
    QFETCH(QByteArray, path);
    QCOMPARE(LocalPath(QUrl(url)), path);
}

QTEST_APPLESS_MAIN(tst_Paths)
#include "tst_paths.moc"
