// The headless driver: its arguments, and the gallery it reports for a folder, read back
// from its JSON as another program would.

#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include "BitmapWriter.h"
#include "Corpus.h"
#include "Entries.h"
#include "PixelDifference.h"
#include "Sandbox.h"
#include "app/Main.h"
#include "platform/gallery/TScrollBox.h"

namespace {

// What one run of the driver left behind. An exitCode of -1 means that it did not start, hung or
// crashed, and json stays empty unless standard output held a JSON object.
struct Run {
    int exitCode = -1;
    QJsonObject json;
    QByteArray out, err;
};

// Runs the driver to its end and collects its output. An empty workDir keeps this process's own
// folder, and an empty budget leaves the variable unset, so that the driver falls back on its
// default. "0" is not empty and is passed on as a real budget.
Run Probe(const QStringList &args, const QString &workDir = QString(),
          const QByteArray &budget = QByteArray())
{
    QProcess probe;
    if (!workDir.isEmpty())
        probe.setWorkingDirectory(workDir);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child starts from this process's environment. A budget set in the shell that runs the
    // tests would otherwise leak into the runs that mean to use the default.
    environment.remove(QStringLiteral("VISTARO_PICTURE_BUDGET_MB"));
    if (!budget.isEmpty())
        environment.insert(QStringLiteral("VISTARO_PICTURE_BUDGET_MB"),
                           QString::fromLatin1(budget));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(VISTARO_PROBE), args);
    Run run;
    // A bound against a hang only; the driver's speed is the benchmark's business.
    if (!probe.waitForFinished(120000)) {
        // waitForFinished also gives false when the program could not be started. Either way the
        // untouched Run goes back, and its -1 fails the caller's check of the exit code. The
        // second wait reaps the killed child before QProcess is destroyed.
        probe.kill();
        probe.waitForFinished();
        return run;
    }
    // After a crash QProcess's exit code means nothing, so it is replaced by -1, which no test
    // expects.
    run.exitCode = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
    run.out = probe.readAllStandardOutput();
    run.err = probe.readAllStandardError();
    // Output that does not parse gives an empty object here, not an error; tests then fail on the
    // fields they look up.
    run.json = QJsonDocument::fromJson(run.out).object();
    return run;
}

// Numbers of a JSON array in their order. A value that is no array gives an empty list, and an
// element that is no number counts as 0.
QList<int> Ints(const QJsonValue &array)
{
    QList<int> values;
    for (const QJsonValue &v : array.toArray())
        values << v.toInt();
    return values;
}

// One named field of each cell, in gallery order, as text. Booleans become "yes" or "no", so that
// captions, paths and flags can all be compared as string lists. A cell without the field adds an
// empty string, which keeps the list as long as the cells.
QStringList Field(const QJsonObject &json, const QString &name)
{
    QStringList values;
    for (const QJsonValue &cell : json[QStringLiteral("cells")].toArray()) {
        const QJsonValue v = cell.toObject()[name];
        values << (v.isBool() ? QString(v.toBool() ? "yes" : "no") : v.toString());
    }
    return values;
}

// The picture rectangle of each cell as x, y, width and height. A cell without one adds an empty
// list, so positions still match the cells.
QList<QList<int>> PictureRects(const QJsonObject &json)
{
    QList<QList<int>> rects;
    for (const QJsonValue &cell : json[QStringLiteral("cells")].toArray())
        rects << Ints(cell.toObject()[QStringLiteral("picture_rect")]);
    return rects;
}

} // namespace

class tst_Probe : public QObject
{
    Q_OBJECT

private slots:
    void wrongArguments_data();
    void wrongArguments();
    void load_data();
    void load();
    void layout_data();
    void layout();
    void relativeFolder();
    void nameThatIsNotUtf8();
    void corpus_data();
    void corpus();
    void render();
    void poolGivesTheSameGallery_data();
    void poolGivesTheSameGallery();
};

// Each row breaks one rule of the command line. The folder "." exists, so a refusal cannot come
// from a missing folder.
void tst_Probe::wrongArguments_data()
{
    QTest::addColumn<QStringList>("args");

    QTest::newRow("none") << QStringList{};
    QTest::newRow("another command") << QStringList{"view", ".", ".bmp"};
    QTest::newRow("no extension") << QStringList{"load", "."};
    QTest::newRow("an extension not offered") << QStringList{"load", ".", ".png"};
    QTest::newRow("extension without its dot") << QStringList{"load", ".", "bmp"};
    QTest::newRow("width without a value") << QStringList{"load", ".", ".bmp", "--width"};
    QTest::newRow("width not a number") << QStringList{"load", ".", ".bmp", "--width", "wide"};
    QTest::newRow("no threads") << QStringList{"load", ".", ".bmp", "--threads", "0"};
    // The least width lies above 100 and no higher than 200, since layout_data has a run at 200
    // that must succeed.
    QTest::newRow("width below the window's least")
        << QStringList{"load", ".", ".bmp", "--width", "100"};
    QTest::newRow("manual with too few values")
        << QStringList{"load", ".", ".bmp", "--manual", "1,2,3"};
    QTest::newRow("manual value not a number")
        << QStringList{"load", ".", ".bmp", "--manual", "1,2,3,4,5,6,7,x"};
    // 40000 would fit 16 bits without a sign, but it is past 32767, the largest signed value.
    QTest::newRow("manual value beyond 16 bits")
        << QStringList{"load", ".", ".bmp", "--manual", "1,2,3,4,5,6,7,40000"};
    QTest::newRow("render without a folder") << QStringList{"load", ".", ".bmp", "--render"};
    QTest::newRow("render to no name") << QStringList{"load", ".", ".bmp", "--render", ""};
    QTest::newRow("unknown option") << QStringList{"load", ".", ".bmp", "--fast", "1"};
}

// A refused command line exits with 2 and prints its usage to standard error. Standard output must
// stay empty, so that a program reading JSON from it gets nothing to misread.
void tst_Probe::wrongArguments()
{
    QFETCH(QStringList, args);
    const Run run = Probe(args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith("usage: vistaro-probe load DIR EXT"), run.err.constData());
}

// The suffix of an entry says what to create: "/" a folder, "|" a FIFO, "!" a damaged file, ">" a
// link to what follows. The columns after status hold one value per cell, in the order shown.
void tst_Probe::load_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("pictures");

    // Nine entries give a count of 8, as x.ico has another extension. Digits compare as numbers,
    // so img9 precedes img10, and case is ignored both in matching and in sorting, so UP.BMP comes
    // last. The folder, the FIFO, the damaged file and the broken link keep their cells, but with
    // no caption and no picture.
    QTest::newRow("natural order, blank cells counted")
        << QStringList{"img10.bmp",   "img9.bmp",         ".hidden.bmp", "old.bmp/", "pipe.bmp|",
                       "broken.bmp!", "gone.bmp>nowhere", "UP.BMP",      "x.ico"}
        << ".bmp"
        << " 8 [.bmp] Loaded" << QStringList{".hidden.bmp", "broken.bmp", "gone.bmp", "img9.bmp",
                                             "img10.bmp",   "old.bmp",    "pipe.bmp", "UP.BMP"}
        << QStringList{".hidden", "", "", "img9", "img10", "", "", "UP"}
        << QStringList{"yes", "no", "no", "yes", "yes", "no", "no", "yes"};
    QTest::newRow("icons") << QStringList{"b.ico", "a.ICO", "c.bmp"} << ".ico"
                           << " 2 [.ico] Loaded" << QStringList{"a.ICO", "b.ico"}
                           << QStringList{"a", "b"} << QStringList{"yes", "yes"};
    QTest::newRow("nothing matches")
        << QStringList{"c.bmp"} << ".ico"
        << " 0 [.ico] Loaded" << QStringList{} << QStringList{} << QStringList{};
}

// Paths are built from the sandbox's folder because the driver reports them in full. The time
// taken differs from run to run, so it is checked just for being a number that is not negative.
void tst_Probe::load()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, ext);
    QFETCH(QString, status);
    QFETCH(QStringList, names);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, pictures);

    Sandbox sandbox;
    MakeEntries(sandbox, entries);
    const Run run = Probe({"load", sandbox.Path(), ext});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.json["status"].toString(), status);
    QStringList paths;
    for (const QString &name : std::as_const(names))
        paths << sandbox.PathOf(name);
    QCOMPARE(Field(run.json, "path"), paths);
    QCOMPARE(Field(run.json, "caption"), captions);
    QCOMPARE(Field(run.json, "has_picture"), pictures);
    QVERIFY(run.json["elapsed_ms"].isDouble());
    QVERIFY(run.json["elapsed_ms"].toDouble() >= 0);
}

// A picture's corner is its cell's corner plus ImgX and ImgY: 10 + 0 and 10 + 15 give {10, 25} in
// the first row. XPos and YPos are where a fifth cell would go, 10 + 4 * 50 = 210 there.
void tst_Probe::layout_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<QList<int>>>("rects");
    QTest::addColumn<QList<int>>("params"); // CellX..ImgH, XPos, YPos
    QTest::addColumn<bool>("autoMode");

    QTest::newRow("automatic, 472 wide")
        << QStringList{}
        << QList<QList<int>>{{10, 25, 40, 30},
                             {60, 25, 40, 30},
                             {110, 25, 40, 30},
                             {160, 25, 40, 30}}
        << QList<int>{10, 10, 50, 45, 0, 15, 40, 30, 210, 10} << true;
    // A fourth cell would span 160 to 210 and pass the width of 200, so it starts a new row at y =
    // 10 + 45 = 55, which puts its picture at 55 + 15 = 70.
    QTest::newRow("automatic, 200 wide: a new row")
        << QStringList{"--width", "200"}
        << QList<QList<int>>{{10, 25, 40, 30},
                             {60, 25, 40, 30},
                             {110, 25, 40, 30},
                             {10, 70, 40, 30}}
        << QList<int>{10, 10, 50, 45, 0, 15, 40, 30, 60, 55} << true;
    // A 40x30 picture shrinks to fit 16x16 with its proportions kept, giving 16x12. Its corner is
    // 5 + 2 and 5 + 12, and the next cells follow 30 apart.
    QTest::newRow("manual: scaled into the box")
        << QStringList{"--manual", "5,5,30,40,2,12,16,16"}
        << QList<QList<int>>{{7, 17, 16, 12}, {37, 17, 16, 12}, {67, 17, 16, 12}, {97, 17, 16, 12}}
        << QList<int>{5, 5, 30, 40, 2, 12, 16, 16, 125, 5} << false;
}

// Four pictures of one size are laid out, so the expected rectangles depend on the options alone.
void tst_Probe::layout()
{
    QFETCH(QStringList, options);
    QFETCH(QList<QList<int>>, rects);
    QFETCH(QList<int>, params);
    QFETCH(bool, autoMode);

    Sandbox sandbox;
    MakeEntries(sandbox, {"a.bmp@40x30", "b.bmp@40x30", "c.bmp@40x30", "d.bmp@40x30"});
    const Run run = Probe(QStringList{"load", sandbox.Path(), ".bmp"} + options);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(PictureRects(run.json), rects);
    const QJsonObject layout = run.json["layout"].toObject();
    QList<int> got;
    // A field missing from the JSON reads as -1, which no row expects. The usual default of 0
    // would pass for a correct ImgX.
    for (const char *name :
         {"CellX", "CellY", "CellW", "CellH", "ImgX", "ImgY", "ImgW", "ImgH", "XPos", "YPos"})
        got << layout[name].toInt(-1);
    QCOMPARE(got, params);
    // The default is the opposite of what is expected, so a missing AutoMode fails too.
    QCOMPARE(layout["AutoMode"].toBool(!autoMode), autoMode);
    // Captions sit at the top of each slot, above the pictures.
    const QJsonArray cells = run.json["cells"].toArray();
    // The caption shares the picture's left edge but starts at CellY: {10, 10} in the automatic
    // rows, {7, 5} in the manual one.
    const QList<int> caption = Ints(cells[0].toObject()["caption_rect"]);
    QCOMPARE(caption.mid(0, 2), (QList<int>{rects[0][0], params[1]}));
}

// A relative folder is taken from the driver's working directory and reported as a full path, with
// its trailing slash not doubled.
void tst_Probe::relativeFolder()
{
    Sandbox sandbox;
    MakeEntries(sandbox, {"pics/", "pics/a.bmp"});
    const Run run = Probe({"load", "pics/", ".bmp"}, sandbox.Path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(Field(run.json, "path"), QStringList{sandbox.PathOf("pics/a.bmp")});
    QCOMPARE(Field(run.json, "has_picture"), QStringList{"yes"});

    // The root already ends in a slash, so a name joined to it must not bring a second one.
    const Run root = Probe({"load", "/", ".bmp"});
    QCOMPARE(root.exitCode, 0);
    for (const QString &path : Field(root.json, "path"))
        QVERIFY2(path.startsWith('/') && !path.startsWith("//"), qPrintable(path));

    // A folder that does not exist is an empty gallery, not an error: the exit code stays 0.
    const Run gone = Probe({"load", sandbox.PathOf("gone"), ".bmp"});
    QCOMPARE(gone.exitCode, 0);
    QCOMPARE(gone.json["status"].toString(), QStringLiteral(" 0 [.bmp] Loaded"));
}

// JSON text cannot carry the byte 0xff, so the reported path shows U+FFFD in its place. The
// picture must be found all the same, which it would not be if the file were opened by that
// replaced name.
void tst_Probe::nameThatIsNotUtf8()
{
    Sandbox sandbox;
    const QString picture = sandbox.Picture(QStringLiteral("ok.bmp"), {20, 20});
    const QByteArray bad = MakeRawFile(sandbox, "bad\xff.bmp", picture);
    // Declared after the sandbox, so it runs before the sandbox is destroyed and the folder no
    // longer holds the odd name by then.
    const auto removeIt = qScopeGuard([&bad] { ::unlink(bad.constData()); });

    const Run run = Probe({"load", sandbox.Path(), ".bmp"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!run.json.isEmpty());
    QCOMPARE(Field(run.json, "path"),
             (QStringList{sandbox.PathOf("bad\uFFFD.bmp"), sandbox.PathOf("ok.bmp")}));
    QCOMPARE(Field(run.json, "has_picture"), (QStringList{"yes", "yes"}));
    QCOMPARE(run.json["status"].toString(), QStringLiteral(" 2 [.bmp] Loaded"));
}

// The good files must all give a picture. For the other two folders it is enough that the driver
// survives and counts a cell for each file.
void tst_Probe::corpus_data()
{
    SKIP_WITHOUT_CORPUS();
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("allPictures");

    QTest::newRow("good files") << "g" << true;
    QTest::newRow("questionable files") << "q" << false;
    QTest::newRow("bad files") << "b" << false;
}

void tst_Probe::corpus()
{
    QFETCH(QString, folder);
    QFETCH(bool, allPictures);

    const QString path = CorpusFolder(folder);
    const QStringList files = QDir(path).entryList({"*.bmp"}, QDir::Files);
    const Run run = Probe({"load", path, ".bmp"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.json["cells"].toArray().size(), files.size());
    QCOMPARE(run.json["status"].toString(), QStringLiteral(" %1 [.bmp] Loaded").arg(files.size()));
    // On a string list, contains compares whole elements, so this asks whether some cell has the
    // flag "no".
    if (allPictures)
        QVERIFY(!Field(run.json, "has_picture").contains("no"));
}

// Renders each loaded picture to a PNG and compares it with the pixels its writer expected. The
// variants cover pixels that the file skips, an alpha mask and an extension in capitals.
void tst_Probe::render()
{
    Sandbox sandbox;
    BitmapVariant skips{{37, 21}, 8, 40, BitmapCoding::Rle8};
    skips.skips = true;
    BitmapVariant alpha{{23, 9}, 32, 124, BitmapCoding::BitFields};
    alpha.masks = {0xff0000, 0xff00, 0xff, 0xff000000};
    const QList<std::pair<QString, Fixture>> pictures{{"skips.bmp", WriteBitmap(skips)},
                                                      {"alpha.bmp", WriteBitmap(alpha)},
                                                      {"Plain.BMP", WriteBitmap({{301, 40}, 24})}};
    for (const auto &[name, fixture] : pictures)
        sandbox.File(name, fixture.file);
    // It gets a cell but no PNG: the folder below must hold three files for four entries.
    MakeEntries(sandbox, {"damaged.bmp!"});
    // A relative folder is the caller's, not the loaded folder.
    const QTemporaryDir caller;
    const Run run = Probe({"load", sandbox.Path(), ".bmp", "--render", "out"}, caller.path());
    QCOMPARE(run.exitCode, 0);
    const QDir out(QDir(caller.path()).filePath("out"));
    // The PNG's name is added to the full file name. Sorting by name puts capitals first, hence
    // Plain before alpha.
    QCOMPARE(out.entryList(QDir::Files, QDir::Name),
             QStringList({"Plain.BMP.png", "alpha.bmp.png", "skips.bmp.png"}));

    // The form is built for its viewport's background colour, which the comparison needs. Reading
    // it from the palette keeps the test independent of the desktop's theme.
    TMainForm form;
    const QWidget *viewport = form.Display->viewport();
    const QRgb background = viewport->palette().color(viewport->backgroundRole()).rgb();
    for (const auto &[name, fixture] : pictures) {
        const QImage rendered(out.filePath(name + ".png"));
        QCOMPARE(rendered.size(), fixture.expected.size());
        QCOMPARE(PaintedDifference(rendered, QPoint(), fixture.expected, background), QString());
    }
}

// The first loop varies the threads at the default budget. The second also runs one thread with a
// small budget, so a failure there points to the budget and not to the pool.
void tst_Probe::poolGivesTheSameGallery_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("threads");
    QTest::addColumn<QByteArray>("budget"); // mebibytes for the pictures; empty: the default
    const QStringList manual{"--width", "230", "--manual", "5,5,40,40,2,12,24,24"};
    for (const QString threads : {"2", "8"}) {
        QTest::addRow("automatic, %s threads", qPrintable(threads))
            << QStringList{} << threads << QByteArray();
        QTest::addRow("manual, narrow, %s threads", qPrintable(threads))
            << manual << threads << QByteArray();
    }
    for (const QString threads : {"1", "8"}) {
        QTest::addRow("automatic, %s threads, room for a few pictures", qPrintable(threads))
            << QStringList{} << threads << QByteArray("1");
        QTest::addRow("manual, narrow, %s threads, no room at all", qPrintable(threads))
            << manual << threads << QByteArray("0");
    }
}

// Compares a run with the row's threads and budget against a run with one thread and the default
// budget, with the same layout options for both.
void tst_Probe::poolGivesTheSameGallery()
{
    QFETCH(QStringList, extra);
    QFETCH(QString, threads);
    QFETCH(QByteArray, budget);

    Sandbox sandbox;
    QStringList patterns{"damaged.bmp!",          "old.bmp/",         "pipe.bmp|",
                         "dangling.bmp>gone.bmp", ".hidden.bmp@12x9", "LOUD.BMP@70x30",
                         "link.bmp>pic3.bmp"};
    // Widths run from 8 to 93 and heights from 6 to 85 on different cycles, so a picture put in
    // the wrong cell is likely to show as a wrong rectangle.
    for (int i = 0; i < 60; ++i)
        patterns
            << QStringLiteral("pic%1.bmp@%2x%3").arg(i).arg(8 + i * 5 % 90).arg(6 + i * 7 % 80);
    // A quarter of a mebibyte each in memory: a budget of one holds a few of them.
    for (int i = 0; i < 8; ++i)
        patterns << QStringLiteral("wide%1.bmp@%2x200").arg(i).arg(300 + i);
    MakeEntries(sandbox, patterns);
    // Must follow MakeEntries, which creates the pic1.bmp it refers to.
    const QByteArray raw = MakeRawFile(sandbox, "raw\xfe.bmp", sandbox.PathOf("pic1.bmp"));
    const auto removeRaw = qScopeGuard([&] { ::unlink(raw.constData()); });

    // The same gallery, cell for cell, whichever thread read the pictures and whatever the
    // budget left in memory.
    auto gallery = [&](const QString &threads, const QByteArray &budget) {
        Run run = Probe(QStringList{"load", sandbox.Path(), ".bmp", "--threads", threads} + extra,
                        QString(), budget);
        // The time is the one field that may differ between equal galleries; the rest of the
        // object is compared whole.
        run.json.remove(QStringLiteral("elapsed_ms"));
        return run;
    };
    const Run one = gallery("1", QByteArray());
    QCOMPARE(one.exitCode, 0);
    // 7 special entries, 60 small pictures, 8 wide ones and the raw name make 76. Checking it here
    // keeps two equally incomplete galleries from passing as equal.
    QCOMPARE(one.json["cells"].toArray().size(), 76);
    const Run pool = gallery(threads, budget);
    QCOMPARE(pool.exitCode, 0);
    QCOMPARE(pool.json, one.json);
}

// render() creates a form, so this test needs a full QApplication.
QTEST_MAIN(tst_Probe)
#include "tst_probe.moc"
