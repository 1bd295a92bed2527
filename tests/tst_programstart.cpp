// Starting the editor: how its command is split, what reaches it, and the error numbers.

#include <unistd.h>

#include <QProcess>
#include <QtTest>

#include "Entries.h"
#include "Recorder.h"
#include "Sandbox.h"
#include "platform/files/ProgramStart.h"

namespace {

} // namespace

// Checks StartProgram from both ends: a recorder script stands in for the editor and shows which
// words arrive, and commands that cannot run show which number comes back. QuotedProgramPath is
// checked against Qt's own splitting of commands.
class tst_ProgramStart : public QObject
{
    Q_OBJECT

private slots:
    void arguments_data();
    void arguments();
    void errors_data();
    void errors();
    void quotedPath_data();
    void quotedPath();
};

// The file names hold characters that a shell or a text conversion would change, and each must
// arrive as it is stored. The later rows vary the editor's own arguments and the way its program
// is named.
void tst_ProgramStart::arguments_data()
{
    QTest::addColumn<QString>("naming"); // how the command names the recorder
    QTest::addColumn<QString>("ownArguments");
    QTest::addColumn<QByteArray>("fileName");  // as stored
    QTest::addColumn<QStringList>("expected"); // before the file's path
    const auto row = [](const char *name, const char *naming, const char *ownArguments,
                        const QByteArray &fileName, const QStringList &expected = {}) {
        QTest::newRow(name) << naming << ownArguments << fileName << expected;
    };

    row("plain name", "quoted", "", "car.bmp");
    row("blank in the name", "quoted", "", "my car.bmp");
    row("double quotes in the name", "quoted", "", "say \"hi\".bmp");
    row("single quote in the name", "quoted", "", "it's.bmp");
    row("shell substitution in the name", "quoted", "", "$(touch pwned).bmp");
    row("backquotes and semicolon in the name", "quoted", "", "`touch pwned`;x.bmp");
    row("leading dash in the name", "quoted", "", "-rf.bmp");
    row("non-ASCII letters in the name", "quoted", "", "Größe Ünïcødé.bmp");
    row("glob characters in the name", "quoted", "", "*?[a].bmp");
    row("a name in Latin-1, not UTF-8", "quoted", "", "caf\xe9.bmp");
    row("a name of bytes that are never UTF-8", "quoted", "", "\xff\xfe.bmp");
    row("editor's own switch before the path", "quoted", "-n", "car.bmp", {"-n"});
    row("blanks between words", "quoted", "  -n   -m  ", "car.bmp", {"-n", "-m"});
    row("quotes group the editor's own words", "quoted", "-t \"a b\" c", "car.bmp",
        {"-t", "a b", "c"});
    // The outer quotes group the word and each run of three inside gives one quote, so the four at
    // the end are a literal quote and then the closing one.
    row("three quotes are a literal quote", "quoted", "\"say \"\"\"hi\"\"\"\"", "car.bmp",
        {"say \"hi\""});
    row("bare name found on PATH", "bare", "-n", "car.bmp", {"-n"});
    row("path relative to the current folder", "relative", "", "car.bmp");
}

// Starts a recorder with the row's command and compares the words it wrote down with the expected
// ones, as bytes, since some names have no faithful QString.
void tst_ProgramStart::arguments()
{
    QFETCH(QString, naming);
    QFETCH(QString, ownArguments);
    QFETCH(QByteArray, fileName);
    QFETCH(QStringList, expected);
    Sandbox box;
    const QString out = box.PathOf(QStringLiteral("argv"));
    // The sandbox cannot remove a name that is not UTF-8.
    const QByteArray picture = MakeRawFile(box, fileName);
    const auto removeIt = qScopeGuard([&picture] { ::unlink(picture.constData()); });

    QString program;
    // Lives until the function ends, because the bare name is looked up on PATH when StartProgram
    // runs further down.
    std::unique_ptr<PathPrefix> onPath;
    if (naming == "quoted") {
        // The folder's name has a blank, so without the quoting the command would split inside the
        // program's path.
        program =
            QuotedProgramPath(WriteRecorder(box.PathOf(QStringLiteral("my editors/rec")), out));
    } else if (naming == "bare") {
        WriteRecorder(box.PathOf(QStringLiteral("bin/vistaro-test-recorder")), out);
        onPath = std::make_unique<PathPrefix>(box.PathOf(QStringLiteral("bin")));
        program = QStringLiteral("vistaro-test-recorder");
    } else {
        WriteRecorder(box.PathOf(QStringLiteral("bin/rec")), out);
        program = QStringLiteral("bin/rec");
    }

    QCOMPARE(StartProgram(program + QLatin1Char(' ') + ownArguments, picture), 0);
    // StartProgram returns while the editor is still running, so the record is polled for instead
    // of read at once.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 20000);
    // It ran in this process's current directory, with the path as one last word, byte for
    // byte.
    QByteArrayList words{QFile::encodeName(box.Path())};
    for (const QString &word : expected)
        words << word.toUtf8();
    QCOMPARE(RecordedBytes(out), words << picture);
    // The names with "touch pwned" would have created this file if a shell had seen the command.
    QVERIFY(!QFile::exists(box.PathOf(QStringLiteral("pwned"))));
}

// 2 stands for no file found to run, 3 for a missing folder, 5 for a file without execute
// permission, 11 for something the system cannot run and 31 for a script whose interpreter is
// missing. The same unexecutable file gives 2 when searched for on PATH, but 5 when named by its
// path.
void tst_ProgramStart::errors_data()
{
    QTest::addColumn<QString>("command"); // "@" stands for the sandbox's path
    QTest::addColumn<int>("expected");
    QTest::newRow("empty command") << "" << 2;
    QTest::newRow("only blanks") << "   " << 2;
    QTest::newRow("only an empty quoted word") << "\"\"" << 2;
    QTest::newRow("bare name not on PATH") << "no-such-editor-vistaro" << 2;
    QTest::newRow("bare name on PATH without execute permission") << "vistaro-test-noexec" << 2;
    QTest::newRow("missing file in an existing folder") << "@/missing -n" << 2;
    QTest::newRow("dangling link") << "@/dangling" << 2;
    QTest::newRow("missing folder") << "@/nofolder/editor" << 3;
    QTest::newRow("missing folder, relative path") << "nofolder/editor" << 3;
    QTest::newRow("folder that is a file") << "@/text/editor" << 3;
    QTest::newRow("no execute permission") << "@/bin/vistaro-test-noexec" << 5;
    QTest::newRow("not a program the system can run") << "@/text" << 11;
    QTest::newRow("a folder") << "@/bin" << 11;
    QTest::newRow("script whose interpreter is missing") << "@/badscript" << 31;
}

// Sets up one entry for each kind of failure and starts the row's command. The picture is not
// created, as the result depends on the command alone.
void tst_ProgramStart::errors()
{
    QFETCH(QString, command);
    QFETCH(int, expected);
    Sandbox box;
    MakeEntries(box, {QStringLiteral("bin/"), QStringLiteral("dangling>gone")});
    box.File(QStringLiteral("bin/vistaro-test-noexec"), "#!/bin/sh\n");
    QVERIFY(QFile::setPermissions(box.PathOf(QStringLiteral("bin/vistaro-test-noexec")),
                                  QFile::ReadOwner | QFile::WriteOwner));
    // text and badscript get execute permission, so that they fail for what they contain and not
    // with the 5 of a file that may not be run.
    const auto executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QVERIFY(
        QFile::setPermissions(box.File(QStringLiteral("text"), "just some text\n"), executable));
    QVERIFY(QFile::setPermissions(box.File(QStringLiteral("badscript"), "#!/no/such/shell\n"),
                                  executable));
    // Puts the unexecutable file's folder on PATH; without it that row would merely repeat the one
    // for an unknown name.
    const PathPrefix onPath(box.PathOf(QStringLiteral("bin")));

    command.replace(QLatin1Char('@'), box.Path());
    QCOMPARE(StartProgram(command, QFile::encodeName(box.PathOf(QStringLiteral("car.bmp")))),
             expected);
}

// A path is quoted when it has a blank, a tab or a quote, and each quote in it is then written
// three times. So /opt/a"b, which has no blank, still becomes "/opt/a"""b", and two quotes side by
// side become six.
void tst_ProgramStart::quotedPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain path stays") << "/usr/bin/gimp"
                                      << "/usr/bin/gimp";
    QTest::newRow("blank") << "/opt/my editor/ed"
                           << "\"/opt/my editor/ed\"";
    QTest::newRow("tab") << "/opt/a\tb"
                         << "\"/opt/a\tb\"";
    QTest::newRow("quote without blank") << "/opt/a\"b"
                                         << "\"/opt/a\"\"\"b\"";
    QTest::newRow("quotes and blank") << "/opt/say \"hi\"/ed"
                                      << "\"/opt/say \"\"\"hi\"\"\"/ed\"";
    QTest::newRow("quote at the start") << "\"x y"
                                        << "\"\"\"\"x y\"";
    QTest::newRow("quote at the end") << "/x y\""
                                      << "\"/x y\"\"\"\"";
    QTest::newRow("two quotes together") << "/a\"\" b"
                                         << "\"/a\"\"\"\"\"\" b\"";
}

void tst_ProgramStart::quotedPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(QuotedProgramPath(path), expected);
    // The command splitting gives the path back as one word.
    QCOMPARE(QProcess::splitCommand(QuotedProgramPath(path)), QStringList{path});
}

// No test here opens a window, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(tst_ProgramStart)
#include "tst_programstart.moc"
