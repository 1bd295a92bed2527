// The benchmark: decoding on one thread as the floor, the real Load command at several thread
// counts, the memory a process keeps when it loads a folder, a re-layout of many cells, the
// paint of a screen of large pictures, and a peer program's time on the same folders. Prints a
// table, and with --json one JSON object on its last line.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "Fixture.h"
#include "app/Main.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TScrollBox.h"
#include "platform/pictures/PictureFile.h"
#include "platform/pictures/PictureStore.h"
#include "tests/Driver.h"

namespace {

struct Figure {
    double median = 0, min = 0, max = 0;
    QJsonObject Json() const { return {{"median", median}, {"min", min}, {"max", max}}; }
};

Figure Summary(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

Figure Measure(int runs, const std::function<double()> &run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(run());
    return Summary(std::move(times));
}

double Ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

QStringList PicturesOf(const QString &folder)
{
    QStringList paths;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({"*.bmp"}, QDir::Files))
        paths << dir.filePath(name);
    return paths;
}

double DecodeOneThread(const QStringList &paths)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : paths) {
        if (ReadPictureFile(path).isNull())
            qFatal("cannot decode %s", qPrintable(path));
    }
    return Ms(timer);
}

// The real Load command with the folder dialog answered at once; the time runs from that
// answer to the final status text.
double Load(TMainForm &form, const QString &folder)
{
    QElapsedTimer timer;
    AnswerOk(form, folder, QStringLiteral(".bmp"), [&timer] { timer.start(); });
    form.LoadClick();
    return Ms(timer);
}

qint64 PixelBytes(const TMainForm &form)
{
    return form.Pictures() ? form.Pictures()->Bytes() : 0;
}

// Counts the gallery's paintings, so that a re-layout is timed up to the repaint it causes.
class PaintCounter : public QObject
{
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

double Relayout(TMainForm &form, PaintCounter &counter)
{
    QElapsedTimer timer;
    timer.start();
    const int before = counter.Paints;
    form.Relayout();
    while (counter.Paints == before)
        QCoreApplication::processEvents();
    return Ms(timer);
}

// Paints the gallery's viewport at 20 scroll positions spread from the top of the content to
// its bottom: one time per position.
std::vector<double> PaintScreens(TMainForm &form)
{
    QCoreApplication::processEvents(); // the scroll range follows the cells
    QScrollBar *bar = form.Display->verticalScrollBar();
    std::vector<double> times;
    for (int i = 0; i < 20; ++i) {
        bar->setValue(int(qint64(bar->maximum()) * i / 19));
        QElapsedTimer timer;
        timer.start();
        form.Display->viewport()->repaint();
        times.push_back(Ms(timer));
    }
    bar->setValue(0);
    return times;
}

// The peak of this process's own memory. Not getrusage's: a child started by fork and exec
// reports at least its parent's resident memory at the fork.
qint64 PeakRss()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// The child that loads a folder and scrolls through it, as a user would: prints its peak
// resident memory and the bytes of the pictures it keeps in memory.
int LoadChild(const QString &folder)
{
    TMainForm form;
    SizeDisplayTo(form, 472);
    Load(form, folder);
    PaintScreens(form);
    std::printf("%lld %lld\n", PeakRss(), qint64(PixelBytes(form)));
    return 0;
}

struct Memory {
    Figure peakRss; // bytes
    qint64 pixelBytes = 0;
};

Memory MeasureMemory(const QString &folder, int runs)
{
    Memory memory;
    memory.peakRss = Measure(runs, [&] {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--load-child", folder});
        if (!child.waitForFinished(600'000) || child.exitCode() != 0)
            qFatal("the memory child failed");
        const QStringList out = QString::fromLatin1(child.readAllStandardOutput()).split(' ');
        memory.pixelBytes = out.value(1).toLongLong();
        return out.value(0).toDouble();
    });
    return memory;
}

double RunProcess(const QString &program, const QStringList &args)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    if (!process.waitForFinished(600'000) || process.exitStatus() != QProcess::NormalExit)
        qFatal("%s did not finish", qPrintable(program));
    return Ms(timer);
}

// What a user comparing the two programs would see: each as a whole process on the same
// folder, in turns.
struct Peer {
    Figure feh, probe;
    QJsonObject Json() const
    {
        return {{"feh", feh.Json()}, {"probe", probe.Json()}, {"ratio", feh.median / probe.median}};
    }
};

std::optional<Peer> ComparePeer(const QString &folder, int runs)
{
    const QString feh = QStandardPaths::findExecutable(QStringLiteral("feh"));
    if (feh.isEmpty())
        return std::nullopt;
    const QString probe = QDir(QCoreApplication::applicationDirPath()).filePath("vistaro-probe");
    QTemporaryDir out;
    const QString index = out.filePath(QStringLiteral("index.png"));
    std::vector<double> fehTimes, probeTimes;
    for (int i = 0; i < runs; ++i) {
        fehTimes.push_back(RunProcess(feh, {"-i", "-O", index, "-W", "1200", folder}));
        probeTimes.push_back(RunProcess(probe, {"load", folder, ".bmp"}));
    }
    return Peer{Summary(fehTimes), Summary(probeTimes)};
}

struct Result {
    QString name;
    int files = 0;
    Figure decode, load1, load2, load4, load;
    Memory memory;
    std::optional<Figure> paint;
    std::optional<Peer> peer;

    double Ratio() const { return load.median / decode.median; }
    QJsonObject Json() const
    {
        QJsonObject json{{"files", files},
                         {"decode_1t", decode.Json()},
                         {"load_1t", load1.Json()},
                         {"load_2t", load2.Json()},
                         {"load_4t", load4.Json()},
                         {"load", load.Json()},
                         {"peak_rss", memory.peakRss.Json()},
                         {"pixel_bytes", memory.pixelBytes},
                         {"load_over_decode_1t", Ratio()}};
        if (paint)
            json["paint_screen"] = paint->Json();
        if (peer)
            json["peer"] = peer->Json();
        return json;
    }
};

struct Options {
    int runs = 7;
    bool paint = false;
    bool peer = false;
};

Result MeasureFixture(TMainForm &form, const QString &name, const QString &folder,
                      const Options &options)
{
    const QStringList paths = PicturesOf(folder);
    const int cores = QThread::idealThreadCount();
    const int threads[] = {1, 2, 4, cores};
    DecodeOneThread(paths); // warms the page cache for every figure after it
    Load(form, folder);
    // Taken in turns, so that the figures of a ratio meet the same machine.
    std::vector<double> decodeTimes, loadTimes[4];
    for (int i = 0; i < options.runs; ++i) {
        decodeTimes.push_back(DecodeOneThread(paths));
        for (int t = 0; t < 4; ++t) {
            form.DecodeThreads = threads[t];
            loadTimes[t].push_back(Load(form, folder));
        }
    }
    form.DecodeThreads = cores;

    Result result;
    result.name = name;
    result.files = int(paths.size());
    result.decode = Summary(decodeTimes);
    result.load1 = Summary(loadTimes[0]);
    result.load2 = Summary(loadTimes[1]);
    result.load4 = Summary(loadTimes[2]);
    result.load = Summary(loadTimes[3]);
    if (options.paint) {
        // With no room for pictures, every paint reads the pictures it shows from their files.
        const qint64 budget = std::exchange(form.PictureBudget, 0);
        std::vector<double> times;
        for (int i = 0; i < options.runs; ++i) {
            Load(form, folder);
            const std::vector<double> run = PaintScreens(form);
            times.insert(times.end(), run.begin(), run.end());
        }
        result.paint = Summary(times);
        form.PictureBudget = budget;
    }
    form.ClearCells();
    result.memory = MeasureMemory(folder, options.runs);
    if (options.peer)
        result.peer = ComparePeer(folder, options.runs);
    return result;
}

void PrintFigure(const char *name, const Figure &f, const QString &note)
{
    std::printf("%-14s %10.2f %10.2f %10.2f  %s\n", name, f.median, f.min, f.max, qPrintable(note));
}

void Print(const Result &r, int cores)
{
    std::printf("\n%s: %d files\n", qPrintable(r.name), r.files);
    std::printf("%-14s %10s %10s %10s\n", "figure", "median", "min", "max");
    PrintFigure("decode_1t", r.decode, "ms, our decoder on one thread");
    PrintFigure("load_1t", r.load1, "ms, 1 thread");
    PrintFigure("load_2t", r.load2, "ms, 2 threads");
    PrintFigure("load_4t", r.load4, "ms, 4 threads");
    PrintFigure("load", r.load, QStringLiteral("ms, %1 threads").arg(cores));
    const Figure mb{r.memory.peakRss.median / 1048576, r.memory.peakRss.min / 1048576,
                    r.memory.peakRss.max / 1048576};
    PrintFigure("peak_rss", mb, "MiB, a process that loads the folder and scrolls through it");
    if (r.paint)
        PrintFigure("paint_screen", *r.paint, "ms, one screen at 20 positions, none in memory");
    std::printf("load / decode_1t = %.3f, pixel_bytes = %.1f MiB\n", r.Ratio(),
                r.memory.pixelBytes / 1048576.0);
    if (r.peer) {
        PrintFigure("peer feh -i", r.peer->feh, "ms, whole process");
        PrintFigure("peer probe", r.peer->probe, "ms, whole process");
        std::printf("feh / probe = %.1f\n", r.peer->feh.median / r.peer->probe.median);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistaro"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption filesOpt("files", "Pictures in the load fixture.", "N", "2000");
    const QCommandLineOption cellsOpt("cells", "Cells in the re-layout fixture.", "M", "10000");
    const QCommandLineOption runsOpt("runs", "Runs of each timing.", "R", "7");
    const QCommandLineOption jsonOpt("json", "Print one JSON object on the last line.");
    const QCommandLineOption tinyOpt("tiny", "Load tiny pictures (8 to 24 pixels a side).");
    const QCommandLineOption mediumOpt(
        "medium", "Also load 1,000 24-bit pictures of 32 to 256 pixels a side.");
    const QCommandLineOption largeOpt("large",
                                      "Also load 200 24-bit pictures of 1920 x 1080, and paint.");
    const QCommandLineOption peerOpt("peer", "Also time feh's index mode on each folder.");
    const QCommandLineOption fixturesOpt("fixtures", "Where the fixtures are kept.", "DIR",
                                         QDir::temp().filePath("vistaro-bench"));
    const QCommandLineOption childOpt("load-child", "Internal: load DIR and report memory.", "DIR");
    parser.addOptions({filesOpt, cellsOpt, runsOpt, jsonOpt, tinyOpt, mediumOpt, largeOpt, peerOpt,
                       fixturesOpt, childOpt});
    parser.process(app);
    if (parser.isSet(childOpt))
        return LoadChild(parser.value(childOpt));

    const int files = parser.value(filesOpt).toInt();
    const int cells = parser.value(cellsOpt).toInt();
    Options options;
    options.runs = std::max(1, parser.value(runsOpt).toInt());
    options.peer = parser.isSet(peerOpt);
    const QString root = parser.value(fixturesOpt);
    if (options.peer && QStandardPaths::findExecutable(QStringLiteral("feh")).isEmpty())
        std::fprintf(stderr, "feh is not installed: no peer figures\n");

    std::fprintf(stderr, "making fixtures in %s (once)...\n", qPrintable(root));
    const bool tiny = parser.isSet(tinyOpt);
    const QString main = tiny ? Fixture::Small(root, files) : Fixture::Varied(root, files);
    const QString small = Fixture::Small(root, cells);
    const QString medium = parser.isSet(mediumOpt) ? Fixture::Medium(root) : QString();
    const QString large = parser.isSet(largeOpt) ? Fixture::Large(root) : QString();
    if (main.isEmpty() || small.isEmpty() || (parser.isSet(mediumOpt) && medium.isEmpty())
        || (parser.isSet(largeOpt) && large.isEmpty()))
        qFatal("cannot make the fixtures in %s", qPrintable(root));

    TMainForm form;
    SizeDisplayTo(form, 472);
    std::vector<Result> results;
    results.push_back(MeasureFixture(form, tiny ? "small" : "varied", main, options));
    if (!medium.isEmpty())
        results.push_back(MeasureFixture(form, "medium", medium, options));
    if (!large.isEmpty()) {
        Options withPaint = options;
        withPaint.paint = true;
        results.push_back(MeasureFixture(form, "large", large, withPaint));
    }

    Load(form, small);
    PaintCounter counter;
    form.Display->viewport()->installEventFilter(&counter);
    Relayout(form, counter);
    const Figure relayout = Measure(options.runs, [&] { return Relayout(form, counter); });
    form.Display->viewport()->removeEventFilter(&counter);
    form.ClearCells();

    const int cores = QThread::idealThreadCount();
    for (const Result &r : results)
        Print(r, cores);
    std::printf("\n");
    PrintFigure("relayout", relayout, QStringLiteral("ms, %1 cells, with its repaint").arg(cells));

    if (parser.isSet(jsonOpt)) {
        const Result &first = results.front();
        QJsonObject json{{"files", files},
                         {"cells", cells},
                         {"cores", cores},
                         {"decode_1t", first.decode.Json()},
                         {"load", first.load.Json()},
                         {"relayout", relayout.Json()},
                         {"peak_rss", first.memory.peakRss.median},
                         {"pixel_bytes", first.memory.pixelBytes},
                         {"load_over_decode_1t", first.Ratio()}};
        for (const Result &r : results)
            json[r.name] = r.Json();
        std::printf("%s\n", QJsonDocument(json).toJson(QJsonDocument::Compact).constData());
    }
    return 0;
}
