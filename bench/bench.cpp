// The benchmark: decoding on one thread as the floor, the real Load command, a re-layout of
// many cells, and the memory a load keeps. Prints a table, and with --json one JSON object on
// its last line.

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include "Fixture.h"
#include "app/Main.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TScrollBox.h"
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
        QImageReader reader(path, "bmp");
        if (reader.read().isNull())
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
    qint64 bytes = 0;
    for (const TCombo *cell : form.Combos)
        bytes += cell->_Image->Picture().sizeInBytes();
    return bytes;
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

long PeakRssKiB()
{
    struct rusage usage {
    };
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The child that only loads: prints its peak resident memory and the pictures' bytes.
int LoadChild(const QString &folder)
{
    TMainForm form;
    SizeDisplayTo(form, 472);
    Load(form, folder);
    std::printf("%ld %lld\n", PeakRssKiB() * 1024, qint64(PixelBytes(form)));
    return 0;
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
    const QCommandLineOption fixturesOpt("fixtures", "Where the fixtures are kept.", "DIR",
                                         QDir::temp().filePath("vistaro-bench"));
    const QCommandLineOption childOpt("load-child", "Internal: load DIR and report memory.", "DIR");
    parser.addOptions({filesOpt, cellsOpt, runsOpt, jsonOpt, tinyOpt, fixturesOpt, childOpt});
    parser.process(app);
    if (parser.isSet(childOpt))
        return LoadChild(parser.value(childOpt));

    const int files = parser.value(filesOpt).toInt();
    const int cells = parser.value(cellsOpt).toInt();
    const int runs = std::max(1, parser.value(runsOpt).toInt());
    const QString root = parser.value(fixturesOpt);

    std::fprintf(stderr, "making fixtures in %s (once)...\n", qPrintable(root));
    const QString varied =
        parser.isSet(tinyOpt) ? Fixture::Small(root, files) : Fixture::Varied(root, files);
    const QString small = Fixture::Small(root, cells);
    if (varied.isEmpty() || small.isEmpty())
        qFatal("cannot make the fixtures in %s", qPrintable(root));
    const QStringList paths = PicturesOf(varied);

    TMainForm form;
    SizeDisplayTo(form, 472);
    DecodeOneThread(paths); // warms the page cache for every figure after it
    Load(form, varied);
    // Taken in turns, so that both figures of the ratio meet the same machine.
    std::vector<double> decodeTimes, loadTimes;
    for (int i = 0; i < runs; ++i) {
        decodeTimes.push_back(DecodeOneThread(paths));
        loadTimes.push_back(Load(form, varied));
    }
    const Figure decode = Summary(decodeTimes);
    const Figure load = Summary(loadTimes);

    Load(form, small);
    PaintCounter counter;
    form.Display->viewport()->installEventFilter(&counter);
    Relayout(form, counter);
    const Figure relayout = Measure(runs, [&] { return Relayout(form, counter); });
    form.Display->viewport()->removeEventFilter(&counter);
    form.ClearCells();

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--load-child", varied});
    if (!child.waitForFinished(600'000) || child.exitCode() != 0)
        qFatal("the memory child failed");
    const QStringList memory = QString::fromLatin1(child.readAllStandardOutput()).split(' ');
    const qint64 peakRss = memory.value(0).toLongLong();
    const qint64 pixelBytes = memory.value(1).toLongLong();

    const int cores = QThread::idealThreadCount();
    const double ratio = load.median / decode.median;
    std::printf("%-12s %10s %10s %10s\n", "figure", "median", "min", "max");
    std::printf("%-12s %10.2f %10.2f %10.2f  ms, %d files on one thread\n", "decode_1t",
                decode.median, decode.min, decode.max, files);
    std::printf("%-12s %10.2f %10.2f %10.2f  ms, %d files, %d cores\n", "load", load.median,
                load.min, load.max, files, cores);
    std::printf("%-12s %10.2f %10.2f %10.2f  ms, %d cells\n", "relayout", relayout.median,
                relayout.min, relayout.max, cells);
    std::printf("load / decode_1t = %.3f\n", ratio);
    std::printf("peak_rss = %.1f MB, pixel_bytes = %.1f MB, budget = %.1f MB\n", peakRss / 1e6,
                pixelBytes / 1e6, (pixelBytes + 2048.0 * files + 60e6) / 1e6);
    if (parser.isSet(jsonOpt)) {
        const QJsonObject json{{"files", files},
                               {"cells", cells},
                               {"cores", cores},
                               {"decode_1t", decode.Json()},
                               {"load", load.Json()},
                               {"relayout", relayout.Json()},
                               {"peak_rss", peakRss},
                               {"pixel_bytes", pixelBytes},
                               {"load_over_decode_1t", ratio}};
        std::printf("%s\n", QJsonDocument(json).toJson(QJsonDocument::Compact).constData());
    }
    return 0;
}
