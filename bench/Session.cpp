/*
 * Drives the real main window inside one process and prints its timings as a single line of JSON
 * for the process that started it. Run loads a folder and then pages through it, telling a
 * PaintWatch after each step what has to be painted and waiting until that has settled. Startup
 * does no load: it stamps the stages of building the window against the time of the launch.
 * Arguments writes the command line that Run reads back by position, so the two must change
 * together.
 */
#include "Session.h"

#include <time.h>

#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QScrollBar>

#include "PaintWatch.h"
#include "PeakRss.h"
#include "app/Main.h"
#include "common/Shared.h"
#include "platform/controls/Glyphs.h"
#include "platform/gallery/TScrollBox.h"
#include "platform/pictures/GalleryPictures.h"
#include "tests/support/Driver.h"

namespace {

// Long enough for the slowest screen of the slowest folder on two cores.
constexpr int PaintTimeoutMs = 60'000;

double Ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// As the viewing dialog leaves it for a box of 128 x 128 with the caption above.
void SetManualMode()
{
    // These are globals, set before the load. The cell is the box plus its surroundings: 128 + 10
    // = 138 wide, and 15 above + 128 + 10 = 153 high.
    AutoMode = false;
    CellX = 10, CellY = 10, CellW = 138, CellH = 153;
    ImgX = 0, ImgY = 15, ImgW = 128, ImgH = 128;
}

void PressPageDown(QWidget &target)
{
    // sendEvent returns only after the widget has handled the key, so the caller can compare the
    // scroll position straight away.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &release);
}

// Page Down from the top until it moves nothing: the time of each screen, up to its
// complete paint.
QJsonArray ScrollToEnd(TMainForm &form, PaintWatch &watch)
{
    TScrollBox &gallery = *form.Display;
    QScrollBar &bar = *gallery.verticalScrollBar();
    QJsonArray times;
    for (;;) {
        // The state before the key tells afterwards which of the two has moved, the view or only
        // the frame.
        const TControl *framed = gallery.Current();
        const int offset = bar.value();
        QElapsedTimer timer;
        timer.start();
        PressPageDown(gallery);
        // A moved view needs all of it painted; a frame that moved within the same view needs just
        // a paint. When neither moved, the end is reached, and that last key press is not
        // recorded.
        if (bar.value() != offset)
            watch.ExpectAll();
        else if (gallery.Current() != framed)
            watch.ExpectPaint();
        else
            break;
        if (!watch.WaitSettled(PaintTimeoutMs))
            qFatal("a screen was not painted complete in time");
        times.append(Ms(timer));
    }
    return times;
}

} // namespace

QStringList Session::Arguments(const Setting &setting)
{
    return {"--session-child",
            setting.folder,
            setting.ext,
            QString::number(setting.window.width()),
            QString::number(setting.window.height()),
            setting.manual ? QStringLiteral("manual") : QStringLiteral("auto")};
}

int Session::Run(const QStringList &arguments)
{
    // What is left after the flag: folder, extension, width, height and mode.
    if (arguments.size() != 5)
        return 2;
    const QString folder = arguments[0], ext = arguments[1];
    const QSize window(arguments[2].toInt(), arguments[3].toInt());

    TMainForm form;
    if (arguments[4] == QLatin1String("manual"))
        SetManualMode();
    // A default QSize is -1 x -1 and travels as "-1", "-1"; it is empty here again, and the window
    // keeps its own size.
    if (!window.isEmpty())
        form.resize(window);
    form.show();
    PaintWatch watch(*form.Display);
    watch.ExpectAll();
    // Showing the window is over before the load begins, so its cost stays out of the first
    // screen's time.
    if (!watch.WaitSettled(PaintTimeoutMs))
        qFatal("the empty window was not painted");

    QElapsedTimer clock;
    std::chrono::steady_clock::time_point answered;
    // Both clocks start in the callback rather than at LoadClick, so that what runs before the
    // answer is not counted. The expectation is set there too, as painting may begin during the
    // load.
    AnswerOk(form, folder, ext, [&] {
        clock.start();
        answered = std::chrono::steady_clock::now();
        watch.ExpectAll();
    });
    form.LoadClick();
    const double headerLoad = Ms(clock);
    if (!watch.WaitSettled(PaintTimeoutMs))
        qFatal("the first screen was not painted complete in time");
    // The load may have painted it before it ended.
    const double firstScreen =
        std::chrono::duration<double, std::milli>(watch.SettledAt() - answered).count();
    // Only incomplete paints during the scroll are reported: 3 before it and 5 after it give 2.
    const int incompleteBefore = watch.Incomplete();

    // The frame starts on the first picture in view, where a user's keys start.
    form.activateWindow();
    form.Display->setFocus();
    // Lets the focus change and its repaint be handled before the first key is timed.
    QCoreApplication::processEvents();
    const QJsonArray scroll = ScrollToEnd(form, watch);

    const QJsonObject result{
        {"header_load", headerLoad},
        {"first_screen", firstScreen},
        {"scroll", scroll},
        {"incomplete", watch.Incomplete() - incompleteBefore},
        {"peak_rss", double(PeakRss())},
        {"pixel_bytes", double(form.Pictures()->Bytes())},
        {"gallery",
         QJsonArray{form.Display->viewport()->width(), form.Display->viewport()->height()}},
    };
    // Compact JSON has no line breaks, which matters because the parent parses the last line of
    // the output.
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
}

qint64 Session::NowNs()
{
    // The monotonic clock is shared by all processes of the machine, so a child can subtract a
    // stamp its parent took.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int Session::Startup(qint64 launchedNs, int argc, char *argv[])
{
    const auto since = [launchedNs] { return double(NowNs() - launchedNs) / 1e6; };
    // Taken before QApplication exists. The stamps all count from the launch, so a stage's own
    // cost is a difference: application at 30 and main at 5 mean 25 ms for making QApplication.
    const double main = since();
    // As the program's own entry point does it.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistaro"));
    QApplication::setWindowIcon(PixelArtIcon(QStringLiteral(":/pictures/MAINICON.xpm")));
    const double application = since();
    TMainForm form;
    const double window = since();
    form.show();
    PaintWatch watch(*form.Display);
    watch.ExpectAll();
    if (!watch.WaitSettled(PaintTimeoutMs))
        qFatal("the empty window was not painted");
    const double painted = since();
    const QJsonObject result{
        {"main", main}, {"application", application}, {"window", window}, {"painted", painted}};
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
}
