/*
 * Times whole picture viewers from the outside, by starting each one on an empty screen and
 * grabbing that screen until it stops changing. Compare finds the installed viewers, runs each
 * without a folder to learn what its empty window looks like, then measures the viewers in turns
 * on each folder and reports the figures as a table and as JSON. Measure does a single run in a
 * temporary home and kills the viewer at the end. The screen must hold nothing else that changes,
 * as any difference in the grabbed pixels counts as the viewer's work.
 */
#include "Peer.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "PeakRss.h"

namespace {

constexpr qint64 FrameMs = 20;
// A screen unchanged this long has settled.
constexpr qint64 SettleMs = 1000;
// A viewer that has not settled by then is given up, and its run does not count.
constexpr qint64 TimeoutMs = 30'000;

struct Viewer {
    QString name;
    QString program;
    QStringList arguments; // the folder follows
};

// The viewer's settings of a first run, so that no welcome note waits on the screen; the
// thumbnail caches stay empty.
struct Seed {
    QString file; // under XDG_CONFIG_HOME
    QByteArray text;
};

// One grab, kept as a hash so that a long run does not hold hundreds of screen images; ms is the
// time just before the grab.
struct Frame {
    qint64 ms;
    size_t hash;
};

QImage Grab()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

size_t Hash(const QImage &image)
{
    return qHashBits(image.constBits(), size_t(image.sizeInBytes()));
}

struct Run {
    bool settled = false; // else the viewer failed, or never kept still
    size_t settledHash = 0;
    double completeMs = 0;
    double peakRssMib = 0;
    QImage frame;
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

// Grabs the screen until it has changed from the blank one and then kept still for SettleMs. The
// result stays unsettled when the viewer does not start, ends by itself or runs into the timeout,
// and the caller must check this before using the figures.
Run Measure(const Viewer &viewer, const QString &folder, const std::vector<Seed> &seeds)
{
    // Taken before the start, for two uses: a screen still equal to it is not accepted as settled,
    // and the wait at the end looks for it again.
    const QImage blank = Grab();
    const size_t blankHash = Hash(blank);
    // Declared before the process, so that it is destroyed after it: the folder is removed once
    // the viewer is gone, on the early return too.
    QTemporaryDir home;
    QProcess process;
    process.setProcessEnvironment(FreshHome(home, seeds));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    std::vector<Frame> frames;
    QImage last;
    qint64 changed = 0;
    QElapsedTimer clock;
    // Started before the process, so that the cost of launching it is part of the time.
    clock.start();
    process.start(viewer.program,
                  folder.isEmpty() ? viewer.arguments : viewer.arguments + QStringList{folder});
    Run run;
    if (!process.waitForStarted())
        return run;
    for (qint64 next = 0;; next += FrameMs) {
        const qint64 at = clock.elapsed();
        last = Grab();
        const size_t hash = Hash(last);
        if (frames.empty() || hash != frames.back().hash)
            changed = at;
        frames.push_back({at, hash});
        // Without an event loop, only a wait notices that the viewer has gone.
        if (process.waitForFinished(0))
            break;
        // With the last change seen at 840 ms, the run ends at the first grab at or after 1840 ms.
        // That waiting second is not part of the result, which is looked up in the frames below.
        if (hash != blankHash && at - changed >= SettleMs) {
            run.settled = true;
            break;
        }
        if (at > TimeoutMs)
            break;
        // Sleeps to a fixed schedule, so the time a grab takes does not add up. In the round for
        // 40 ms, a grab done at 52 leaves 8 ms to sleep; a late round leaves a negative rest,
        // which is cut to 0.
        QThread::msleep(std::max<qint64>(0, next + FrameMs - clock.elapsed()));
    }
    // Read before the kill, as the entry in /proc goes away with the process.
    run.peakRssMib = double(PeakRss(QString::number(process.processId()))) / 1048576;
    process.kill();
    process.waitForFinished(5000);
    // The next viewer starts on the same empty screen.
    for (int i = 0; i < 100 && Hash(Grab()) != blankHash; ++i)
        QThread::msleep(FrameMs);

    if (run.settled) {
        const size_t settled = run.settledHash = frames.back().hash;
        // Takes the first frame equal to the settled one, even if others came between. If the
        // final picture shows at 300 ms, differs at 320 and is back at 340 for good, the result is
        // 300.
        run.completeMs = double(std::find_if(frames.begin(), frames.end(), [settled](Frame f) {
                                    return f.hash == settled;
                                })->ms);
        run.frame = last;
    }
    return run;
}

// Sorts its own copy. An even count gives the upper of the two middle values, so 10, 20, 30 and 40
// give 30, and an empty list gives 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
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

} // namespace

QJsonObject Peer::Compare(const std::vector<Folder> &folders, const QString &vistaro, int runs,
                          const QString &frames)
{
    // The program under test is taken by the path given, and not looked up as the others are.
    std::vector<Viewer> viewers{{"vistaro", vistaro, {}}};
    for (const Viewer &peer : {Viewer{"nsxiv -t", "nsxiv", {"-t"}}, Viewer{"qimgv", "qimgv", {}},
                               Viewer{"feh -t", "feh", {"-t"}}}) {
        const QString path = QStandardPaths::findExecutable(peer.program);
        if (path.isEmpty())
            std::fprintf(stderr, "%s is not installed: left out\n", qPrintable(peer.program));
        else
            viewers.push_back({peer.name, path, peer.arguments});
    }
    const QSize screen = QGuiApplication::primaryScreen()->size();
    std::printf("\nfirst screen complete, ms from the process's start (median of %d, in turns; "
                "least to most), and peak RSS MiB; screen %dx%d\n",
                runs, screen.width(), screen.height());
    std::printf("%-10s", "folder");
    for (const Viewer &viewer : viewers)
        std::printf(" | %-26s", qPrintable(viewer.name));
    std::printf("\n");

    // What each viewer shows without a folder: a run that settles there did not load it (as the
    // program before it took a folder to open).
    std::vector<std::optional<size_t>> empty;
    for (const Viewer &viewer : viewers) {
        const Run run = Measure(viewer, QString(), FirstRunSettings(viewer));
        // A viewer that does not settle without a folder, for instance because it exits at once,
        // leaves no hash, and its later runs are then not checked against one.
        empty.push_back(run.settled ? std::optional(run.settledHash) : std::nullopt);
    }

    QJsonObject json{{"screen", QJsonArray{screen.width(), screen.height()}}, {"runs", runs}};
    for (const Folder &folder : folders) {
        // Indexed like viewers. Runs that do not count are left out, so a list can be shorter than
        // runs.
        std::vector<std::vector<double>> complete(viewers.size()), rss(viewers.size());
        std::vector<QImage> settled(viewers.size());
        for (int r = 0; r < runs; ++r) {
            // The viewers take turns within each round, so a slow spell of the machine does not
            // fall on one viewer alone.
            for (size_t v = 0; v < viewers.size(); ++v) {
                const Run run = Measure(viewers[v], folder.path, FirstRunSettings(viewers[v]));
                if (!run.settled || (empty[v] && run.settledHash == *empty[v]))
                    continue;
                complete[v].push_back(run.completeMs);
                rss[v].push_back(run.peakRssMib);
                settled[v] = run.frame;
            }
        }
        std::printf("%-10s", qPrintable(folder.name));
        QJsonObject row;
        for (size_t v = 0; v < viewers.size(); ++v) {
            std::vector<double> &times = complete[v];
            // Sorted so that the front and back are the least and the most.
            std::sort(times.begin(), times.end());
            if (times.empty()) {
                std::printf(" | %-26s", "fails, or shows no folder");
                row[viewers[v].name] = QJsonObject{{"fails", true}};
                continue;
            }
            // The last part shows when runs were dropped: 3 counted out of 5 adds " 3/5".
            const QString cell = QStringLiteral("%1 (%2-%3) %4 MiB%5")
                                     .arg(Median(times), 0, 'f', 0)
                                     .arg(times.front(), 0, 'f', 0)
                                     .arg(times.back(), 0, 'f', 0)
                                     .arg(Median(rss[v]), 0, 'f', 0)
                                     .arg(int(times.size()) < runs
                                              ? QStringLiteral(" %1/%2").arg(times.size()).arg(runs)
                                              : QString());
            std::printf(" | %-26s", qPrintable(cell));
            row[viewers[v].name] = QJsonObject{{"median", Median(times)},
                                               {"min", times.front()},
                                               {"max", times.back()},
                                               {"settled_runs", int(times.size())},
                                               {"peak_rss_mib", Median(rss[v])}};
            if (!frames.isEmpty()) {
                QDir().mkpath(frames);
                // Saves the frame of the last run that counted. The file name takes the first word
                // of the viewer's name, so "nsxiv -t" ends in "-nsxiv.png".
                settled[v].save(QDir(frames).filePath(
                    QStringLiteral("%1-%2.png")
                        .arg(folder.name, viewers[v].name.section(' ', 0, 0))));
            }
        }
        std::printf("\n");
        // Shows the finished row at once, also through a pipe, as the next folder can take
        // minutes.
        std::fflush(stdout);
        json[folder.name] = row;
    }
    return json;
}
