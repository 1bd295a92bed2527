#include "Peer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QMargins>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QThread>

#include "PeakRss.h"
#include "ScreenWatch.h"
#include "Session.h"
#include "app/Main.h"
#include "platform/gallery/TScrollBox.h"

namespace {

// A thumbnail area unchanged this long has settled.
constexpr qint64 SettleNs = 1'000'000'000;
constexpr qint64 TimeoutNs = 30'000'000'000;
// How often a run looks whether its viewer has gone while the screen is still.
constexpr qint64 PollNs = 50'000'000;

struct Viewer {
    QString name;
    QString program;
    QStringList arguments; // the folder follows
    QMargins bars;         // what of its window is no thumbnail
};

// The machine as a user may have it: every core, or two.
struct Cores {
    QString name;
    QString cpus; // for taskset -c
};

// The viewer's settings of a first run, so that no welcome note waits on the screen; the
// thumbnail caches stay empty.
struct Seed {
    QString file; // under XDG_CONFIG_HOME
    QByteArray text;
};

struct Run {
    bool settled = false; // else the viewer failed, or never kept still
    size_t settledHash = 0;
    double completeMs = 0;
    double resolutionMs = 0;
    double peakRssMib = 0;
    QImage area;
};

// An empty home of its own for each run: no viewer finds thumbnails of an earlier one.
QProcessEnvironment FreshHome(const QTemporaryDir &home, const std::vector<Seed> &seeds)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QDir dir(home.path());
    env.insert("HOME", dir.path());
    env.insert("XDG_CACHE_HOME", dir.filePath(".cache"));
    env.insert("XDG_CONFIG_HOME", dir.filePath(".config"));
    env.insert("XDG_DATA_HOME", dir.filePath(".local/share"));
    for (const Seed &seed : seeds) {
        const QString path = dir.filePath(".config/" + seed.file);
        // The home is new and empty, so the settings folder has to be made before a file can be
        // opened in it.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(seed.text);
    }
    return env;
}

// What the viewer writes of its settings on its first run, less any thumbnails.
// (Debian's qimgv 1.0.2 greets a first run, and each new version, with a note that stays for
// seconds.)
std::vector<Seed> FirstRunSettings(const Viewer &viewer)
{
    // Compared with the display name given in Compare, so the two must change together.
    if (viewer.name != QLatin1String("qimgv"))
        return {};
    return {{"qimgv/qimgv.conf", "[General]\nfirstRun=false\nlastVerMajor=1\nlastVerMinor=0\n"
                                 "lastVerMicro=2\n"}};
}

// The frames that changed the area from blank, until it settled (else the viewer has gone, or
// the time is out).
struct Changes {
    std::vector<ScreenWatch::Frame> frames;
    bool settled = false;
};

Changes Follow(ScreenWatch &watch, QProcess &process, qint64 start, size_t blank)
{
    Changes changes;
    size_t hash = blank;
    qint64 changedNs = start;
    for (;;) {
        const qint64 now = Session::NowNs();
        changes.settled = hash != blank && now - changedNs >= SettleNs;
        // Without an event loop, only a wait notices that the viewer has gone.
        if (changes.settled || now - start > TimeoutNs || process.waitForFinished(0))
            return changes;
        const qint64 until =
            hash != blank ? std::min(now + PollNs, changedNs + SettleNs) : now + PollNs;
        if (const std::optional<ScreenWatch::Frame> frame = watch.Next(until);
            frame && frame->hash != hash) {
            hash = frame->hash;
            changedNs = frame->grabbedNs;
            changes.frames.push_back(*frame);
        }
    }
}

Run Measure(ScreenWatch &watch, const Viewer &viewer, const QString &folder, const Cores &cores)
{
    const QRect screen(QPoint(), watch.ScreenSize());
    const QRect area = screen.marginsRemoved(viewer.bars);
    const size_t blank = watch.Watch(area).hash;
    QTemporaryDir home;
    QProcess process;
    process.setProcessEnvironment(FreshHome(home, FirstRunSettings(viewer)));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    QStringList arguments{"-c", cores.cpus, viewer.program};
    arguments += viewer.arguments;
    if (!folder.isEmpty())
        arguments += folder;
    const qint64 start = Session::NowNs();
    process.start(QStringLiteral("taskset"), arguments);
    Run run;
    if (!process.waitForStarted())
        return run;
    const Changes changes = Follow(watch, process, start, blank);
    run.settled = changes.settled;
    // The areas are parts of the screen: each viewer's window fills it.
    if (run.settled) {
        const QRect window = watch.WindowOf(process.processId());
        if (window != screen) {
            std::fprintf(stderr, "%s: its window is %dx%d at %d,%d, not the screen: a failed run\n",
                         qPrintable(viewer.name), window.width(), window.height(), window.x(),
                         window.y());
            run.settled = false;
        }
    }
    run.peakRssMib = double(PeakRss(QString::number(process.processId()))) / 1048576;
    if (run.settled) {
        const size_t hash = changes.frames.back().hash;
        const auto first =
            std::find_if(changes.frames.begin(), changes.frames.end(),
                         [hash](const ScreenWatch::Frame &f) { return f.hash == hash; });
        run.settledHash = hash;
        run.completeMs = double(first->reportedNs - start) / 1e6;
        run.resolutionMs = double(first->grabbedNs - first->reportedNs + first->unreadNs) / 1e6;
        run.area = watch.Pixels();
    }
    process.kill();
    process.waitForFinished(5000);
    // The next viewer starts on the same empty screen.
    for (int i = 0; i < 100 && watch.Watch(area).hash != blank; ++i)
        QThread::msleep(20);
    return run;
}

// The gallery's viewport as the program's own window lays it out at the screen's size, less
// the strips its scroll bars take when a folder needs them.
QMargins GalleryBars(const QSize &window)
{
    TMainForm form;
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.resize(window);
    form.show();
    QCoreApplication::processEvents();
    const TScrollBox &gallery = *form.Display;
    const QRect viewport(gallery.viewport()->mapTo(&form, QPoint()), gallery.viewport()->size());
    const int bar = gallery.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QMargins bars(viewport.left(), viewport.top(), window.width() - 1 - viewport.right(),
                  window.height() - 1 - viewport.bottom());
    if (!gallery.verticalScrollBar()->isVisible())
        bars.setRight(bars.right() + bar);
    if (!gallery.horizontalScrollBar()->isVisible())
        bars.setBottom(bars.bottom() + bar);
    return bars;
}

// Sorts its own copy. An even count gives the upper of the two middle values, so 10, 20, 30 and 40
// give 30, and an empty list gives 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The figures of one viewer on one folder at one number of cores, over the runs.
struct Figures {
    std::vector<double> complete, rss;
    bool failed = false; // in its first run: not run again

    double Median() const { return ::Median(complete); }
    void Add(const Run &run)
    {
        complete.push_back(run.completeMs);
        rss.push_back(run.peakRssMib);
    }
    QString Cell() const
    {
        if (complete.empty())
            return QStringLiteral("fails");
        const auto [least, most] = std::minmax_element(complete.begin(), complete.end());
        return QStringLiteral("%1 (%2-%3) %4M")
            .arg(Median(), 0, 'f', 0)
            .arg(*least, 0, 'f', 0)
            .arg(*most, 0, 'f', 0)
            .arg(::Median(rss), 0, 'f', 0);
    }
    QJsonObject Json() const
    {
        if (complete.empty())
            return {{"fails", true}};
        const auto [least, most] = std::minmax_element(complete.begin(), complete.end());
        return {{"median", Median()},
                {"min", *least},
                {"max", *most},
                {"settled_runs", int(complete.size())},
                {"peak_rss_mib", ::Median(rss)}};
    }
};

// Every viewer installed, the program first.
std::vector<Viewer> Viewers(const QString &vistaro, const QSize &screen)
{
    std::vector<Viewer> viewers{{"vistaro", vistaro, {}, GalleryBars(screen)}};
    // Known from each viewer's window as Debian 12 shows it: nsxiv's bar below its grid,
    // qimgv's tool bar above, its folder tree on the left and its scroll bar on the right.
    for (const Viewer &peer :
         {Viewer{"nsxiv -t", "nsxiv", {"-t"}, {0, 0, 0, 16}},
          Viewer{"qimgv", "qimgv", {}, {254, 39, 14, 0}}, Viewer{"feh -t", "feh", {"-t"}, {}}}) {
        const QString path = QStandardPaths::findExecutable(peer.program);
        if (path.isEmpty())
            std::fprintf(stderr, "%s is not installed: left out\n", qPrintable(peer.program));
        else
            viewers.push_back({peer.name, path, peer.arguments, peer.bars});
    }
    return viewers;
}

// The figures of a whole comparison.
struct Results {
    std::vector<std::vector<std::vector<Figures>>> folders; // [folder][cores][viewer]
    std::vector<Figures> empty;                             // the empty window's [cores]
    std::vector<double> resolution;                         // ms, of every settled run
};

// Prints the table and returns its JSON: per folder and number of cores, each viewer's figures
// and the ratios of the fastest peer to the program and of the program to the empty window.
QJsonObject Report(const Results &results, const std::vector<Peer::Folder> &folders,
                   const std::vector<Cores> &cores, const std::vector<Viewer> &viewers)
{
    std::printf("%-12s %-5s", "folder", "cores");
    for (const Viewer &viewer : viewers)
        std::printf(" | %-22s", qPrintable(viewer.name));
    std::printf(" | %-20s | %s\n", "fastest peer/vistaro", "vistaro/empty window");
    QJsonObject json;
    QJsonObject emptyJson;
    for (size_t c = 0; c < cores.size(); ++c) {
        std::printf("%-12s %-5s | %s\n", "empty window", qPrintable(cores[c].name),
                    qPrintable(results.empty[c].Cell()));
        emptyJson[cores[c].name] = results.empty[c].Json();
    }
    json["empty_window"] = emptyJson;
    QJsonObject foldersJson;
    for (size_t f = 0; f < folders.size(); ++f) {
        QJsonObject folderJson;
        for (size_t c = 0; c < cores.size(); ++c) {
            const std::vector<Figures> &row = results.folders[f][c];
            std::printf("%-12s %-5s", qPrintable(folders[f].name), qPrintable(cores[c].name));
            QJsonObject rowJson;
            std::optional<size_t> fastest;
            for (size_t v = 0; v < viewers.size(); ++v) {
                std::printf(" | %-22s", qPrintable(row[v].Cell()));
                rowJson[viewers[v].name] = row[v].Json();
                if (v > 0 && !row[v].complete.empty()
                    && (!fastest || row[v].Median() < row[*fastest].Median()))
                    fastest = v;
            }
            char peerRatio[64] = "-", emptyRatio[32] = "-";
            if (fastest && !row[0].complete.empty()) {
                const double ratio = row[*fastest].Median() / row[0].Median();
                std::snprintf(peerRatio, sizeof peerRatio, "%.2f (%s)", ratio,
                              qPrintable(viewers[*fastest].name));
                rowJson["fastest_peer"] = viewers[*fastest].name;
                rowJson["fastest_peer_over_vistaro"] = ratio;
            }
            if (!row[0].complete.empty() && !results.empty[c].complete.empty()) {
                const double ratio = row[0].Median() / results.empty[c].Median();
                std::snprintf(emptyRatio, sizeof emptyRatio, "%.2f", ratio);
                rowJson["vistaro_over_empty_window"] = ratio;
            }
            std::printf(" | %-20s | %s\n", peerRatio, emptyRatio);
            folderJson[cores[c].name] = rowJson;
        }
        foldersJson[folders[f].name] = folderJson;
    }
    json["folders"] = foldersJson;
    const std::vector<double> &resolution = results.resolution;
    const double most =
        resolution.empty() ? 0 : *std::max_element(resolution.begin(), resolution.end());
    std::printf("resolution: the change that completes a first screen lies within %.1f ms of its "
                "time (median; %.1f at most)\n",
                Median(resolution), most);
    json["resolution_ms"] = QJsonObject{{"median", Median(resolution)}, {"max", most}};
    std::fflush(stdout);
    return json;
}

} // namespace

QJsonObject Peer::Compare(const std::vector<Folder> &folders, const Programs &programs, int runs,
                          const QString &frames)
{
    if (QStandardPaths::findExecutable(QStringLiteral("taskset")).isEmpty())
        qFatal("taskset (util-linux) is not installed");
    // Online, whatever this process's own affinity.
    const int count = int(sysconf(_SC_NPROCESSORS_ONLN));
    const std::vector<Cores> cores{{QStringLiteral("all"), QStringLiteral("0-%1").arg(count - 1)},
                                   {QStringLiteral("2"), QStringLiteral("0,1")}};
    ScreenWatch watch;
    const QSize screen = watch.ScreenSize();
    const std::vector<Viewer> viewers = Viewers(programs.vistaro, screen);
    const Viewer empty{"empty window", programs.emptyWindow, {}, {}};
    if (!frames.isEmpty())
        QDir().mkpath(frames);
    const auto keep = [&frames](const Run &run, const QString &name) {
        if (!frames.isEmpty())
            run.area.save(QDir(frames).filePath(name + ".png"));
    };

    // What each viewer shows without a folder: a run that settles there did not load it (as the
    // program before it took a folder to open).
    std::vector<std::optional<size_t>> shown;
    for (const Viewer &viewer : viewers) {
        const Run run = Measure(watch, viewer, QString(), cores.front());
        shown.push_back(run.settled ? std::optional(run.settledHash) : std::nullopt);
    }

    Results results{{folders.size(), std::vector<std::vector<Figures>>(
                                         cores.size(), std::vector<Figures>(viewers.size()))},
                    std::vector<Figures>(cores.size()),
                    {}};
    // In turns, so that every figure meets the machine as it is over the whole run.
    for (int r = 0; r < runs; ++r) {
        for (size_t c = 0; c < cores.size(); ++c) {
            const Run run = Measure(watch, empty, QString(), cores[c]);
            if (!run.settled)
                qFatal("the empty window did not show");
            results.empty[c].Add(run);
            results.resolution.push_back(run.resolutionMs);
            if (c == 0)
                keep(run, QStringLiteral("empty-window"));
        }
        for (size_t f = 0; f < folders.size(); ++f) {
            for (size_t c = 0; c < cores.size(); ++c) {
                for (size_t v = 0; v < viewers.size(); ++v) {
                    Figures &figure = results.folders[f][c][v];
                    if (figure.failed)
                        continue;
                    const Run run = Measure(watch, viewers[v], folders[f].path, cores[c]);
                    if (!run.settled || (shown[v] && run.settledHash == *shown[v])) {
                        figure.failed = r == 0;
                        continue;
                    }
                    figure.Add(run);
                    results.resolution.push_back(run.resolutionMs);
                    if (c == 0)
                        keep(run, folders[f].name + '-' + viewers[v].name.section(' ', 0, 0));
                }
            }
        }
        std::fprintf(stderr, "turn %d of %d done\n", r + 1, runs);
    }

    std::printf("\nfirst screen complete: ms from the process's start to the first frame whose "
                "thumbnail area equals the one it settles on, median of %d in turns (least-most), "
                "and peak RSS MiB; screen %dx%d; all %d cores, and pinned to 2 (taskset -c 0,1)\n",
                runs, screen.width(), screen.height(), count);
    QJsonObject json = Report(results, folders, cores, viewers);
    json["screen"] = QJsonArray{screen.width(), screen.height()};
    json["runs"] = runs;
    json["cores"] = count;
    return json;
}
