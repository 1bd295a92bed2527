// The directory search: which entries match, with which attributes, in which order.

#include <unistd.h>

#include <QCollator>
#include <QtTest>

#include "Entries.h"
#include "Sandbox.h"
#include "platform/files/DirSearch.h"

namespace {

// Checks DirSearch, DirHolds and MatchesMask, mostly against real entries made in a sandbox
// folder: files, hidden files, folders, FIFOs and links. Names reduces a result to its decoded
// names in the order found, so that one comparison covers both what matched and how it was sorted.
// Data slots supply the rows for the slots named after them. Names that are not UTF-8 are looked
// up by their bytes instead, because decoding loses the difference between them.
QStringList Names(const std::vector<DirEntry> &entries)
{
    QStringList names;
    for (const DirEntry &entry : entries)
        names << entry.Name();
    return names;
}

} // namespace

// MatchesMask is tested on plain strings without touching the disk; the other slots go through the
// search itself, so they cover mask, attributes and order together.
class tst_DirSearch : public QObject
{
    Q_OBJECT

private slots:
    void matchesMask_data();
    void matchesMask();
    void found_data();
    void found();
    void attributes_data();
    void attributes();
    void naturalOrder_data();
    void naturalOrder();
    void naturalOrderIsTheCollators_data();
    void naturalOrderIsTheCollators();
    void namesThatAreNotUtf8();
    void folderThatCannotBeRead_data();
    void folderThatCannotBeRead();
    void patternAtTheRoot();
};

void tst_DirSearch::matchesMask_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("matches");

    QTest::newRow("extension as stored") << "a.bmp"
                                         << "*.bmp" << true;
    QTest::newRow("extension in upper case") << "IMG.BMP"
                                             << "*.bmp" << true;
    QTest::newRow("mixed case") << "x.BmP"
                                << "*.bmp" << true;
    QTest::newRow("another extension") << "a.ico"
                                       << "*.bmp" << false;
    // The mask must cover the whole name: after "a.bmp" has matched, ".txt" is left over.
    QTest::newRow("the extension must end the name") << "a.bmp.txt"
                                                     << "*.bmp" << false;
    QTest::newRow("longer extension") << "a.bmpx"
                                      << "*.bmp" << false;
    QTest::newRow("no dot") << "bmp"
                            << "*.bmp" << false;
    // The star may also stand for no characters at all.
    QTest::newRow("only the extension") << ".bmp"
                                        << "*.bmp" << true;
    QTest::newRow("two dots") << "my.holiday.bmp"
                              << "*.bmp" << true;
    QTest::newRow("star alone takes all") << "anything"
                                          << "*" << true;
    QTest::newRow("question mark is one character") << "a1.bmp"
                                                    << "a?.bmp" << true;
    QTest::newRow("question mark is not none") << "a.bmp"
                                               << "a?.bmp" << false;
    // If the star takes only "a", the first ".bmp" matches but another ".bmp" is left over. The
    // star has to grow to "a.bmp" before the mask reaches the end.
    QTest::newRow("star backtracks") << "a.bmp.bmp"
                                     << "*.bmp" << true;
    QTest::newRow("replacement character in the name") << "x\uFFFD.bmp"
                                                       << "*.bmp" << true;
}

void tst_DirSearch::matchesMask()
{
    QFETCH(QString, name);
    QFETCH(QString, mask);
    QFETCH(bool, matches);
    QCOMPARE(MatchesMask(name, mask), matches);
}

// Hidden files, folders and system entries appear only when their bit is asked for, while ordinary
// files are found with any bits. The expected lists are sorted too, letter case ignored, so
// UPPER.BMP comes last.
void tst_DirSearch::found_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("attributes");
    QTest::addColumn<QStringList>("found");

    // The last character tells MakeEntries the kind: a slash makes a folder and a bar a FIFO;
    // "name>target" makes a link, here a broken one.
    const QStringList mixed{"a.bmp",     ".hidden.bmp", "old.bmp/", "pipe.bmp|", "gone.bmp>nowhere",
                            "other.ico", "UPPER.BMP",   "note.txt!"};
    QTest::newRow("every kind") << mixed << "*.bmp" << int(faAnyFile)
                                << QStringList{".hidden.bmp", "a.bmp",    "gone.bmp",
                                               "old.bmp",     "pipe.bmp", "UPPER.BMP"};
    QTest::newRow("ordinary files only")
        << mixed << "*.bmp" << 0 << QStringList{"a.bmp", "UPPER.BMP"};
    QTest::newRow("hidden files too")
        << mixed << "*.bmp" << int(faHidden) << QStringList{".hidden.bmp", "a.bmp", "UPPER.BMP"};
    QTest::newRow("folders too") << mixed << "*.bmp" << int(faDirectory)
                                 << QStringList{"a.bmp", "old.bmp", "UPPER.BMP"};
    // Both the FIFO and the link without a target count as system entries.
    QTest::newRow("system entries too")
        << mixed << "*.bmp" << int(faSysFile)
        << QStringList{"a.bmp", "gone.bmp", "pipe.bmp", "UPPER.BMP"};
    // No entry needs these bits to be found, so the result is the same as with 0.
    QTest::newRow("read-only and archive exclude nothing")
        << mixed << "*.bmp" << int(faReadOnly | faArchive) << QStringList{"a.bmp", "UPPER.BMP"};
    QTest::newRow("icons") << mixed << "*.ico" << int(faAnyFile) << QStringList{"other.ico"};
    // Every folder holds these two, and "*" with all attributes would otherwise let them through.
    QTest::newRow("dot and dot-dot never match")
        << QStringList{"a"} << "*" << int(faAnyFile) << QStringList{"a"};
    QTest::newRow("empty folder") << QStringList{} << "*.bmp" << int(faAnyFile) << QStringList{};
    // Three names match the mask, yet none may be returned. DirHolds has to weigh the attributes
    // as well and answer no.
    QTest::newRow("only entries that the attributes leave out")
        << QStringList{"old.bmp/", ".hidden.bmp", "pipe.bmp|", "a.ico"} << "*.bmp" << 0
        << QStringList{};
}

void tst_DirSearch::found()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, mask);
    QFETCH(int, attributes);
    QFETCH(QStringList, found);

    Sandbox sandbox;
    MakeEntries(sandbox, entries);
    QCOMPARE(Names(DirSearch(sandbox.Path() + '/' + mask, attributes)), found);
    // Whether there is any, which stops at the first.
    QCOMPARE(DirHolds(sandbox.Path() + '/' + mask, attributes), !found.isEmpty());
    // Without a folder the search reads the current directory.
    QCOMPARE(Names(DirSearch(mask, attributes)), found);
}

// Links are judged by what they lead to: a link to a file is an ordinary file, one to a folder is
// a folder, one to a device a system entry. Only files, hidden or not, are openable.
void tst_DirSearch::attributes_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("attr");
    QTest::addColumn<bool>("openable");

    QTest::newRow("ordinary file") << "a.bmp" << 0 << true;
    QTest::newRow("hidden file") << ".a.bmp" << int(faHidden) << true;
    QTest::newRow("folder") << "old.bmp/" << int(faDirectory) << false;
    // The kinds are bits and add up; attributes() compares the whole value, so an extra bit fails
    // as well.
    QTest::newRow("hidden folder") << ".old.bmp/" << int(faHidden | faDirectory) << false;
    QTest::newRow("FIFO") << "pipe.bmp|" << int(faSysFile) << false;
    QTest::newRow("broken link") << "gone.bmp>nowhere.bmp" << int(faSysFile) << false;
    QTest::newRow("link to a file") << "link.bmp>target" << 0 << true;
    QTest::newRow("link to a folder") << "link.bmp>dir" << int(faDirectory) << false;
    QTest::newRow("link to a device") << "null.bmp>/dev/null" << int(faSysFile) << false;
}

void tst_DirSearch::attributes()
{
    QFETCH(QString, entry);
    QFETCH(int, attr);
    QFETCH(bool, openable);

    Sandbox sandbox;
    // The link rows need "target" and "dir" to point to. Neither name matches "*.bmp", so the
    // row's entry is the only result.
    MakeEntries(sandbox, {"target", "dir/", entry});
    const std::vector<DirEntry> found = DirSearch(sandbox.PathOf("*.bmp"), faAnyFile);
    // Comes before the indexing: a failed comparison returns from the test, so found[0] is never
    // read from an empty vector.
    QCOMPARE(found.size(), size_t(1));
    QCOMPARE(found[0].Attr, attr);
    QCOMPARE(found[0].Openable(), openable);
    QVERIFY(found[0].ValidName);
    // For a valid name the stored bytes and the decoded text must agree both ways.
    QCOMPARE(found[0].RawName, found[0].Name().toUtf8());
}

void tst_DirSearch::naturalOrder_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("order");

    // Compared character by character, "img10" would come before "img9"; by value, 9 comes before
    // 10 and 10 before 100.
    QTest::newRow("runs of digits by value")
        << QStringList{"img10.bmp", "img9.bmp", "img1.bmp", "img100.bmp"}
        << QStringList{"img1.bmp", "img9.bmp", "img10.bmp", "img100.bmp"};
    QTest::newRow("letter case ignored") << QStringList{"b.bmp", "C.bmp", "a.bmp", "D.bmp"}
                                         << QStringList{"a.bmp", "b.bmp", "C.bmp", "D.bmp"};
    QTest::newRow("digits and case together") << QStringList{"IMG10.bmp", "img2.bmp", "Img1.bmp"}
                                              << QStringList{"Img1.bmp", "img2.bmp", "IMG10.bmp"};
    // The collator calls these pairs equal, so the bytes decide: "A" is 0x41 and "a" is 0x61. The
    // row needs a file system that keeps both spellings as separate files.
    QTest::newRow("names differing only in case, by their bytes")
        << QStringList{"a.bmp", "A.bmp", "b.bmp", "B.bmp"}
        << QStringList{"A.bmp", "a.bmp", "B.bmp", "b.bmp"};
}

void tst_DirSearch::naturalOrder()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, order);

    Sandbox sandbox;
    MakeEntries(sandbox, names);
    QCOMPARE(Names(DirSearch(sandbox.PathOf("*.bmp"), faAnyFile)), order);
}

void tst_DirSearch::naturalOrderIsTheCollators_data()
{
    QTest::addColumn<int>("count"); // names made from the list below, each with a number

    // Few enough for one part, and many, sorted in parts on several threads and merged.
    QTest::newRow("a small folder") << 1;
    // The list has 27 stems, so 700 numbers make 18,900 files, against 27 in the small folder.
    QTest::newRow("a large folder, in parts") << 700;
}

// The order is Qt's collator's for the user's language, in numeric mode, letter case ignored:
// punctuation, symbols, accented letters and digits where a file manager puts them.
void tst_DirSearch::naturalOrderIsTheCollators()
{
    QFETCH(int, count);
    const QStringList stems{"a",    "A",   "b",  "é",   "e",   "ê",    "z",  "Z",   "_x",
                            "-x",   "~x",  "x~", "x y", "x.y", "x",    "10", "9",   "09",
                            "a10b", "a9b", "Ä",  "ß",   "ss",  "日本", "€",  "(1)", "1e3"};
    Sandbox sandbox;
    QStringList names;
    // The first round adds no number, so the bare stems are there as well: "a.bmp", then "a1.bmp",
    // "a2.bmp" and so on.
    for (int i = 0; i < count; ++i)
        for (const QString &stem : stems)
            names << stem + (i ? QString::number(i) : QString()) + QStringLiteral(".bmp");
    for (const QString &name : std::as_const(names))
        sandbox.File(name, "x");

    // The C locale names no language to sort by, so American English takes its place. The search
    // must make the same choice, or the two orders differ.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList expected = names;
    // The collator finds names equal that differ only in case, and std::sort does not keep the
    // order of equals. Falling back on the UTF-8 bytes leaves no ties, so there is just one right
    // answer.
    std::sort(expected.begin(), expected.end(), [&](const QString &a, const QString &b) {
        if (const int c = collator.compare(a, b); c != 0)
            return c < 0;
        return a.toUtf8() < b.toUtf8();
    });
    QCOMPARE(Names(DirSearch(sandbox.PathOf("*.bmp"), faAnyFile)), expected);
}

void tst_DirSearch::namesThatAreNotUtf8()
{
    Sandbox sandbox;
    const QByteArray folder = QFile::encodeName(sandbox.Path());
    // The last name is written as two literals because a hex escape takes in all the hex digits
    // that follow: the "b" of "bom" would become part of it.
    const QList<QByteArray> names{"bad\xff.bmp", "caf\xc3\xa9.bmp",
                                  "\xef\xbb\xbf"
                                  "bom.bmp"};
    // The sandbox cannot remove what QDir does not list.
    const auto removeThem = qScopeGuard([&] {
        // Runs on every way out, also when a check fails and returns early. Declared after the
        // sandbox, the guard is destroyed before it, so these files are gone when the sandbox
        // clears up.
        for (const QByteArray &name : names)
            ::unlink((folder + '/' + name).constData());
    });
    for (const QByteArray &name : names)
        MakeRawFile(sandbox, name);

    // The mask is in capitals and the names are not: case is ignored on either side.
    const std::vector<DirEntry> found = DirSearch(sandbox.PathOf("*.BMP"), faAnyFile);
    QCOMPARE(found.size(), size_t(3));
    // Keyed by the bytes, which tell all names apart. The pointers lead into found, which must
    // stay unchanged as long as they are used.
    QHash<QByteArray, const DirEntry *> byRaw;
    for (const DirEntry &entry : found)
        byRaw.insert(entry.RawName, &entry);

    const DirEntry *bad = byRaw.value("bad\xff.bmp");
    QVERIFY(bad);
    QVERIFY(!bad->ValidName);
    // A file all the same, opened by its bytes.
    QVERIFY(bad->Openable());
    // The byte FF turns into one U+FFFD, from which the file's real name cannot be recovered;
    // RawName still has it.
    QCOMPARE(bad->Name(), QStringLiteral("bad\uFFFD.bmp"));

    const DirEntry *accented = byRaw.value("caf\xc3\xa9.bmp");
    QVERIFY(accented && accented->ValidName);
    QCOMPARE(accented->Name(), QStringLiteral("caf\u00e9.bmp"));
    // A byte-order mark is part of the name, not dropped.
    const DirEntry *bom = byRaw.value("\xef\xbb\xbf"
                                      "bom.bmp");
    QVERIFY(bom && bom->ValidName);
    // EF BB BF decodes to U+FEFF. Were it dropped, this file would look the same as one named
    // "bom.bmp".
    QCOMPARE(bom->Name(), QStringLiteral("\uFEFFbom.bmp"));
}

void tst_DirSearch::folderThatCannotBeRead_data()
{
    QTest::addColumn<QString>("folder");

    QTest::newRow("does not exist") << "gone";
    QTest::newRow("is a file") << "file.bmp";
    // Opening a FIFO to read normally waits for a writer, and none comes here, so an attempt would
    // hang.
    QTest::newRow("is a FIFO, which is never opened") << "pipe";
}

// An unreadable folder gives an empty result, just as an empty folder does, so a caller cannot
// tell the two apart from the list.
void tst_DirSearch::folderThatCannotBeRead()
{
    QFETCH(QString, folder);

    Sandbox sandbox;
    // "gone" is left out on purpose, for the row whose folder does not exist.
    MakeEntries(sandbox, {"file.bmp!", "pipe|"});
    QVERIFY(DirSearch(sandbox.PathOf(folder) + "/*", faAnyFile).empty());
}

// Nothing stands before the pattern's only slash. Taken as no folder, that would mean the current
// directory, so the slash itself has to count as the folder.
void tst_DirSearch::patternAtTheRoot()
{
    // "/" and "*" join to "/*": the root's own entries are found.
    const QStringList names = Names(DirSearch(QStringLiteral("/*"), faDirectory));
    // Relies on the system having a /tmp folder, or a link to one. An empty name would mean that
    // an entry lost its name when split from the root's path.
    QVERIFY(names.contains("tmp"));
    QVERIFY(!names.contains(""));
}

QTEST_MAIN(tst_DirSearch)
#include "tst_dirsearch.moc"
