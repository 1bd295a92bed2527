// The benchmark: what a user waits for. For each folder, window size and layout mode, child
// processes load the folder in the real main window and page through it; the figures are the
// time to the first screen painted complete, the time of each screen after it, and the
// memory; then a re-layout of many cells, and the program's own start-up. Prints tables, and
// with --json one JSON object on its last line.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include "Fixture.h"
#include "Peer.h"
#include "Session.h"
#include "app/Main.h"
#include "tests/support/Driver.h"

namespace {

// One measured quantity over its runs, in the unit of the times it was made from.
struct Figure {
    double median = 0, min = 0, max = 0;
    QJsonObject Json() const { return {{"median", median}, {"min", min}, {"max", max}}; }
};

// Takes a copy, so that sorting leaves the caller's order alone. The list must not be empty. With
// an even count the median is the upper of the two middle values: of 4 times, index 2, the third
// smallest.
Figure Summary(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

// The nearest rank, so the result is a time that was really measured. Of 250 times, 0.99 gives
// 247.5, rounded up to rank 248, index 247; of 5 times it gives rank 5, the largest. The list must
// not be empty, as the clamp needs an upper bound of at least 1.
double Percentile(std::vector<double> times, double fraction)
{
    std::sort(times.begin(), times.end());
    const auto rank = size_t(std::ceil(fraction * double(times.size())));
    return times[std::clamp<size_t>(rank, 1, times.size()) - 1];
}

double Ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Starts this same executable again, waits for it and returns the JSON object it printed. The
// child's errors go straight to this process's stderr; only its standard output is collected.
QJsonObject RunChild(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // A child that cannot start, runs over ten minutes, crashes or returns nonzero ends the whole
    // benchmark, so no table is made from partial runs.
    if (!child.waitForFinished(600'000) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0)
        qFatal("the child %s failed", qPrintable(arguments.join(' ')));
    const QByteArray out = child.readAllStandardOutput().trimmed();
    // Only the last line is parsed, so earlier output of the child does no harm. Without a line
    // break lastIndexOf gives -1, and mid(0) takes everything.
    return QJsonDocument::fromJson(out.mid(out.lastIndexOf('\n') + 1)).object();
}

// Reads every file of a folder, so that all figures meet the files in the page cache.
void WarmUp(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            // Pieces of 1 MiB are read and dropped; an empty one means the end of the file or a
            // read error.
            while (!file.read(1 << 20).isEmpty()) {
            }
        }
    }
}

// A fixture to measure: the name labels the tables and the JSON, while the path and extension go
// to the child.
struct Folder {
    QString name, path, ext;
    int files = 0;
};

struct Window {
    const char *name;
    QSize size;
};

// The empty size of the first entry leaves the child's window at the size it gives itself.
const Window Windows[] = {{"default", {}}, {"1024x768", {1024, 768}}, {"1920x1080", {1920, 1080}}};

// One window size and mode on one folder, over its runs.
struct Row {
    Row(const Window &w, bool m) : window(w), manual(m) {}

    Window window;
    bool manual;
    QSize gallery;
    // The first, second and fourth lists get one value per run. The scroll list pools the screens
    // of all runs, so 5 runs of 40 screens make 200 times.
    std::vector<double> headerLoad, firstScreen, scroll, peakRss;
    // Summed over the runs, unlike the three values that Add overwrites: screens, pixelBytes and
    // gallery show the last run.
    int incomplete = 0;
    int screens = 0; // per run
    qint64 pixelBytes = 0;

    // Takes in the object that Session::Run printed; the keys must match the ones written there.
    void Add(const QJsonObject &run)
    {
        headerLoad.push_back(run["header_load"].toDouble());
        firstScreen.push_back(run["first_screen"].toDouble());
        // Bytes to MiB: 157,286,400 becomes 150.
        peakRss.push_back(run["peak_rss"].toDouble() / 1048576);
        const QJsonArray times = run["scroll"].toArray();
        for (const QJsonValue &t : times)
            scroll.push_back(t.toDouble());
        screens = int(times.size());
        incomplete += run["incomplete"].toInt();
        // JSON numbers are doubles, which hold whole numbers exactly up to 2^53, far above any
        // byte count met here.
        pixelBytes = qint64(run["pixel_bytes"].toDouble());
        const QJsonArray size = run["gallery"].toArray();
        gallery = {size[0].toInt(), size[1].toInt()};
    }

    QJsonObject Json() const
    {
        QJsonObject json{{"window", window.name},
                         {"mode", manual ? "manual" : "auto"},
                         {"gallery", QJsonArray{gallery.width(), gallery.height()}},
                         {"header_load", Summary(headerLoad).Json()},
                         {"first_screen", Summary(firstScreen).Json()},
                         {"peak_rss_mib", Summary(peakRss).Json()},
                         {"pixel_bytes", pixelBytes},
                         {"screens", screens},
                         {"incomplete", incomplete}};
        // A folder that fits in one view may give no scroll times. The key is then left out, since
        // neither Summary nor Percentile can take an empty list.
        if (!scroll.empty()) {
            json["scroll"] = QJsonObject{{"median", Summary(scroll).median},
                                         {"p99", Percentile(scroll, 0.99)},
                                         {"max", Summary(scroll).max}};
        }
        return json;
    }
};

// Makes six rows, three window sizes in two modes, and fills them with one child process per row
// and run: 5 runs start 30 children. The default window in auto mode comes first, and PrintRows
// relies on that for its header_load line.
std::vector<Row> MeasureFolder(const Folder &folder, int runs)
{
    std::vector<Row> rows;
    for (const Window &window : Windows) {
        rows.emplace_back(window, false);
        rows.emplace_back(window, true);
    }
    WarmUp(folder.path);
    // In turns, so that every row meets the machine as it is over the whole run.
    for (int run = 0; run < runs; ++run) {
        for (Row &row : rows)
            row.Add(RunChild(
                Session::Arguments({folder.path, folder.ext, row.window.size, row.manual})));
    }
    return rows;
}

// Prints a folder's table. The header's column widths and those of the row format below have to be
// changed together.
void PrintRows(const Folder &folder, const std::vector<Row> &rows)
{
    std::printf("\n%s: %d files (%s)\n", qPrintable(folder.name), folder.files,
                qPrintable(folder.ext));
    std::printf("%-10s %-6s %-9s | %-26s | %-29s | %-12s | %s\n", "window", "mode", "gallery",
                "first_screen ms min/med/max", "scroll ms med/p99/max screens", "missing",
                "peak_rss MiB med/max");
    for (const Row &r : rows) {
        const Figure first = Summary(r.firstScreen), rss = Summary(r.peakRss);
        const QString gallery =
            QStringLiteral("%1x%2").arg(r.gallery.width()).arg(r.gallery.height());
        // Stays a dash when nothing was scrolled. Otherwise the three times and the count usually
        // take 6 + 1 + 6 + 1 + 6 + 1 + 5 = 26 characters, within the column's 29.
        char scroll[64] = "-";
        if (!r.scroll.empty())
            std::snprintf(scroll, sizeof scroll, "%6.1f %6.1f %6.1f %5d", Summary(r.scroll).median,
                          Percentile(r.scroll, 0.99), Summary(r.scroll).max, r.screens);
        std::printf("%-10s %-6s %-9s | %8.1f %8.1f %8.1f | %-29s | %-12d | %6.1f %6.1f\n",
                    r.window.name, r.manual ? "manual" : "auto", qPrintable(gallery), first.min,
                    first.median, first.max, scroll, r.incomplete, rss.median, rss.max);
    }
    // Printed for the first row only; the other rows' header_load is found in the JSON.
    const Figure header = Summary(rows.front().headerLoad);
    std::printf("header_load (default window, auto): %.1f ms median, %.1f to %.1f\n", header.median,
                header.min, header.max);
}

// Counts the gallery's paintings, so that a re-layout is timed up to the repaint it causes.
class PaintCounter : public QObject
{
public:
    int Paints = 0;

protected:
    // Returning false passes the event on, so the gallery still paints. The count goes up before
    // that painting is done.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

// Times Relayout in this process, with no child, on one form that is loaded once and then laid out
// again and again.
Figure MeasureRelayout(const QString &folder, int runs)
{
    TMainForm form;
    SizeDisplayTo(form, 472);
    AnswerOk(form, folder, QStringLiteral(".bmp"));
    form.LoadClick();
    PaintCounter counter;
    form.Display->viewport()->installEventFilter(&counter);
    std::vector<double> times;
    // One pass more than asked for, as the first is not recorded: 5 runs make 6 passes and 5
    // times.
    for (int i = 0; i <= runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Read before Relayout, so that a paint which happens inside the call counts too.
        const int before = counter.Paints;
        form.Relayout();
        // The count is checked only after processEvents returns, when the paint it delivered has
        // finished, so the time includes the whole repaint.
        while (counter.Paints == before)
            QCoreApplication::processEvents();
        if (i > 0) // the first warms the caches
            times.push_back(Ms(timer));
    }
    // Taken off while both objects still live; the counter is destroyed before the form.
    form.Display->viewport()->removeEventFilter(&counter);
    return Summary(times);
}

// The four stages of Session::Startup, each counted from the launch and not from the stage before.
struct Startup {
    Figure main, application, window, painted;
    QJsonObject Json() const
    {
        return {{"main", main.Json()},
                {"application", application.Json()},
                {"window", window.Json()},
                {"painted", painted.Json()}};
    }
};

Startup MeasureStartup(int runs)
{
    std::vector<double> main, application, window, painted;
    for (int i = 0; i < runs; ++i) {
        // The stamp is taken just before the process is created, so the figures include creating
        // and loading it.
        const QJsonObject run = RunChild({"--startup-child", QString::number(Session::NowNs())});
        main.push_back(run["main"].toDouble());
        application.push_back(run["application"].toDouble());
        window.push_back(run["window"].toDouble());
        painted.push_back(run["painted"].toDouble());
    }
    return {Summary(main), Summary(application), Summary(window), Summary(painted)};
}

void PrintFigure(const char *name, const Figure &f, const char *note)
{
    std::printf("%-22s %8.1f %8.1f %8.1f  %s\n", name, f.median, f.min, f.max, note);
}

} // namespace

// One executable plays three parts: the benchmark itself, a start-up child and a session child.
// The children are picked out early, before the option parser, which would reject their flags. The
// parent then makes the fixtures and either compares the peers or measures the folders, the
// re-layout and the start-up in turn.
int main(int argc, char *argv[])
{
    // The peers are compared on the X screen; everything else is painted offscreen, where no
    // other program's drawing or an X server's timing comes into the figures.
    const bool peer = std::any_of(argv + 1, argv + argc,
                                  [](const char *arg) { return std::strcmp(arg, "--peer") == 0; });
    // The platform has to be set before QApplication is made, which reads it. The children inherit
    // the variable, so they paint on the same platform.
    if (peer)
        qputenv("QT_QPA_PLATFORM", "xcb");
    else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Before anything of Qt's, which is what it measures.
    if (argc == 3 && std::strcmp(argv[1], "--startup-child") == 0)
        return Session::Startup(std::atoll(argv[2]), argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistaro"));
    const QStringList args = QCoreApplication::arguments();
    // Drops the program's name and the flag, which leaves the five arguments Run expects.
    if (args.size() > 1 && args[1] == QLatin1String("--session-child"))
        return Session::Run(args.mid(2));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption filesOpt("files", "Pictures in the default fixture.", "N", "2000");
    const QCommandLineOption cellsOpt("cells", "Cells in the re-layout fixture.", "M", "10000");
    const QCommandLineOption runsOpt("runs", "Runs of each figure.", "R", "5");
    const QCommandLineOption jsonOpt("json", "Print one JSON object on the last line.");
    const QCommandLineOption mediumOpt("medium",
                                       "Also 1,000 24-bit pictures of 32 to 256 pixels a side.");
    const QCommandLineOption largeOpt("large", "Also 200 24-bit pictures of 1920 x 1080.");
    const QCommandLineOption tinyOpt(
        "tiny", "Also N pictures of 16 to 48 pixels a side (may be given more than once).", "N");
    const QCommandLineOption iconsOpt("icons", "Also 300 icons of 16 to 256 pixels a side.");
    const QCommandLineOption peerOpt(
        "peer", "Instead, compare the program with nsxiv, qimgv and feh on the X display.");
    const QCommandLineOption framesOpt("frames", "With --peer, keep the settled frames in DIR.",
                                       "DIR");
    const QCommandLineOption programOpt("program", "With --peer, the program to compare.", "PATH",
                                        QCoreApplication::applicationDirPath() + "/vistaro");
    const QCommandLineOption fixturesOpt("fixtures", "Where the fixtures are kept.", "DIR",
                                         QDir::temp().filePath("vistaro-bench"));
    parser.addOptions({filesOpt, cellsOpt, runsOpt, jsonOpt, mediumOpt, largeOpt, tinyOpt, iconsOpt,
                       peerOpt, framesOpt, programOpt, fixturesOpt});
    // Ends the process itself after --help or on an unknown option, so the code below sees only
    // options it knows.
    parser.process(app);

    // At least one run, because Summary needs a time to work on; a value that is no number reads
    // as 0 and becomes 1.
    const int runs = std::max(1, parser.value(runsOpt).toInt());
    const int cells = parser.value(cellsOpt).toInt();
    const QString root = parser.value(fixturesOpt);
    const QString bmp = QStringLiteral(".bmp");

    std::fprintf(stderr, "making fixtures in %s (once)...\n", qPrintable(root));
    std::vector<Folder> folders;
    const int files = parser.value(filesOpt).toInt();
    folders.push_back({"default", Fixture::Varied(root, files), bmp, files});
    if (parser.isSet(mediumOpt))
        folders.push_back({"medium", Fixture::Medium(root), bmp, 1000});
    if (parser.isSet(largeOpt))
        folders.push_back({"large", Fixture::Large(root), bmp, 200});
    // values() returns every --tiny given, so 500 and 2000 add two folders, tiny-500 and
    // tiny-2000.
    for (const QString &value : parser.values(tinyOpt)) {
        const int tiny = value.toInt();
        folders.push_back({"tiny-" + QString::number(tiny), Fixture::Tiny(root, tiny), bmp, tiny});
    }
    if (parser.isSet(iconsOpt))
        folders.push_back({"icons", Fixture::Icons(root), QStringLiteral(".ico"), 300});
    const QString small = Fixture::Small(root, cells);
    for (const Folder &folder : folders) {
        // An empty path means that a fixture could not be made; it is caught here, before anything
        // is measured.
        if (folder.path.isEmpty() || small.isEmpty())
            qFatal("cannot make the fixtures in %s", qPrintable(root));
    }

    QJsonObject json{{"runs", runs}};
    if (peer) {
        std::vector<Peer::Folder> peerFolders;
        for (const Folder &folder : folders) {
            // MeasureFolder, which otherwise does this, is not called on the way through the
            // peers.
            WarmUp(folder.path);
            peerFolders.push_back({folder.name, folder.path});
        }
        const Peer::Programs programs{parser.value(programOpt),
                                      QCoreApplication::applicationDirPath()
                                          + "/vistaro-empty-window"};
        json["peer"] = Peer::Compare(peerFolders, programs, runs, parser.value(framesOpt));
        if (parser.isSet(jsonOpt))
            std::printf("%s\n", QJsonDocument(json).toJson(QJsonDocument::Compact).constData());
        return 0;
    }
    // As the children meet them: they start with this process's affinity. --peer gives its own.
    json["cores"] = QThread::idealThreadCount();
    for (const Folder &folder : folders) {
        std::fprintf(stderr, "measuring %s...\n", qPrintable(folder.name));
        const std::vector<Row> rows = MeasureFolder(folder, runs);
        PrintRows(folder, rows);
        QJsonArray list;
        for (const Row &row : rows)
            list.append(row.Json());
        // The folder's name is the key, next to runs, cores, relayout and startup, so a new folder
        // must not take one of those names.
        json[folder.name] = QJsonObject{{"files", folder.files}, {"rows", list}};
    }

    const Figure relayout = MeasureRelayout(small, runs);
    const Startup startup = MeasureStartup(runs);
    std::printf("\n%-22s %8s %8s %8s\n", "figure", "median", "min", "max");
    // The temporary string lives until the call returns, so the pointer from qPrintable holds for
    // the printing.
    PrintFigure("relayout", relayout,
                qPrintable(QStringLiteral("ms, %1 cells, with its repaint").arg(cells)));
    PrintFigure("startup main", startup.main, "ms from the launch to main()");
    PrintFigure("startup application", startup.application, "ms, QApplication made");
    PrintFigure("startup window", startup.window, "ms, the main window made");
    PrintFigure("startup painted", startup.painted, "ms, the empty gallery painted");
    json["relayout"] = relayout.Json();
    json["startup"] = startup.Json();
    // Comes after all the tables, so that a script can take the last line of the output.
    if (parser.isSet(jsonOpt))
        std::printf("%s\n", QJsonDocument(json).toJson(QJsonDocument::Compact).constData());
    return 0;
}
