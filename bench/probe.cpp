// vistaro-probe: runs the real Load command on a folder, without a screen, and prints the
// gallery it made as one JSON object; with --render, it also writes each shown cell's picture
// as a PNG, painted as the gallery paints it, so that anyone can compare it with another
// program.

#include <cstdio>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRect>
#include <QStringList>

#include "app/Main.h"
#include "common/Shared.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TLabel.h"
#include "platform/gallery/TScrollBox.h"
#include "tests/support/Driver.h"

namespace {

const char Usage[] = "usage: vistaro-probe load DIR EXT [--width N] "
                     "[--manual CellX,CellY,CellW,CellH,ImgX,ImgY,ImgW,ImgH] [--threads T] "
                     "[--render OUTDIR]\n"
                     "  EXT is .bmp or .ico; N is at least 200; T threads read the pictures;\n"
                     "  OUTDIR gets NAME.png for each file NAME whose cell shows a picture\n";

// What the command line asked for. An option left out keeps its default here: no value for manual
// or threads leaves the program's own setting alone, and an empty renderDir means that no pictures
// are written.
struct Options {
    QString dir;
    QString ext;
    int width = 472;
    // The eight numbers in the order of the usage text, which main assigns by index.
    std::optional<QList<qint16>> manual;
    std::optional<int> threads;
    QString renderDir;
};

// Both bounds are allowed values. Text that is no number or does not fit an int gives nothing,
// just as a value out of range does: with 200 as the lower bound, 199 is refused.
std::optional<int> ToInt(const QString &text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// Returns nothing on any mistake, and main then prints the usage. args[0] is the program's name,
// so the shortest valid call has four entries.
std::optional<Options> Parse(const QStringList &args)
{
    if (args.size() < 4 || args[1] != QLatin1String("load"))
        return std::nullopt;
    Options options;
    options.dir = args[2];
    options.ext = args[3];
    if (options.dir.isEmpty()
        || (options.ext != QLatin1String(".bmp") && options.ext != QLatin1String(".ico")))
        return std::nullopt;
    // Options come in pairs of name and value, hence the step of 2; a name without its value
    // fails. An option given twice keeps the later value.
    for (qsizetype i = 4; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return std::nullopt;
        if (args[i] == QLatin1String("--width")) {
            // Without a window manager the window keeps to 200 pixels at least.
            const auto width = ToInt(args[i + 1], 200, 16384);
            if (!width)
                return std::nullopt;
            options.width = *width;
        } else if (args[i] == QLatin1String("--threads")) {
            options.threads = ToInt(args[i + 1], 1, 1024);
            if (!options.threads)
                return std::nullopt;
        } else if (args[i] == QLatin1String("--render")) {
            if (args[i + 1].isEmpty())
                return std::nullopt;
            // The load makes the folder it reads the current directory.
            options.renderDir = QDir::cleanPath(QDir::current().absoluteFilePath(args[i + 1]));
        } else if (args[i] == QLatin1String("--manual")) {
            const QStringList parts = args[i + 1].split(QLatin1Char(','));
            if (parts.size() != 8)
                return std::nullopt;
            QList<qint16> values;
            for (const QString &part : parts) {
                // The limits are those of qint16, so the narrowing below loses nothing.
                const auto value = ToInt(part, -32768, 32767);
                if (!value)
                    return std::nullopt;
                values << qint16(*value);
            }
            options.manual = values;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// Position and size, not two corners: x, y, width, height.
QJsonArray Rect(const QRect &r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

// Has to run after the load, since it reads the cells, the status text and the layout globals as
// they are at that moment.
QJsonObject Report(const TMainForm &form, double elapsedMs)
{
    QJsonArray cells;
    for (const TCombo *cell : form.Combos) {
        cells.append(QJsonObject{
            {QStringLiteral("caption"), cell->_Label.Caption()},
            {QStringLiteral("path"), form.CellPath(*cell)},
            {QStringLiteral("has_picture"), !cell->_Image.Empty()},
            {QStringLiteral("caption_rect"), Rect(cell->_Label.BoundsRect())},
            {QStringLiteral("picture_rect"), Rect(cell->_Image.BoundsRect())},
        });
    }
    const QJsonObject layout{
        {QStringLiteral("CellX"), CellX},       {QStringLiteral("CellY"), CellY},
        {QStringLiteral("CellW"), CellW},       {QStringLiteral("CellH"), CellH},
        {QStringLiteral("ImgX"), ImgX},         {QStringLiteral("ImgY"), ImgY},
        {QStringLiteral("ImgW"), ImgW},         {QStringLiteral("ImgH"), ImgH},
        {QStringLiteral("XPos"), XPos},         {QStringLiteral("YPos"), YPos},
        {QStringLiteral("AutoMode"), AutoMode},
    };
    return {
        {QStringLiteral("status"), form.Loading->text()},
        {QStringLiteral("cells"), cells},
        {QStringLiteral("layout"), layout},
        {QStringLiteral("elapsed_ms"), elapsedMs},
    };
}

// Each shown cell's picture as the gallery paints it, at its place's size, over the gallery's
// background, into dir as the file's name with ".png" added.
bool Render(const TMainForm &form, const QString &dir)
{
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "vistaro-probe: cannot make %s\n", qPrintable(dir));
        return false;
    }
    const QWidget *viewport = form.Display->viewport();
    const QColor background = viewport->palette().color(viewport->backgroundRole());
    for (const TCombo *cell : form.Combos) {
        const TImage &picture = cell->_Image;
        if (picture.Empty())
            continue;
        // A new QImage holds undefined pixels, so the fill is needed wherever the picture does not
        // cover its place.
        QImage canvas(picture.BoundsRect().size(), QImage::Format_RGB32);
        canvas.fill(background);
        {
            // The inner block ends the painter before the canvas is saved.
            QPainter painter(&canvas);
            painter.setPen(form.Display->palette().color(QPalette::WindowText));
            // The picture paints at its place in the gallery; the shift brings that place to the
            // canvas's corner. One at 10,15 lands on 0,0.
            painter.translate(-picture.BoundsRect().topLeft());
            picture.Prepare();
            picture.Paint(painter);
        }
        // The ending is added, not swapped: sun.bmp becomes sun.bmp.png.
        const QString path = QDir(dir).filePath(cell->FileName() + QStringLiteral(".png"));
        if (!canvas.save(path, "PNG")) {
            std::fprintf(stderr, "vistaro-probe: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before the application, so that a wrong call gets the usage line and nothing else.
    QStringList args;
    // QCoreApplication::arguments() needs an application object, which does not exist yet, so the
    // strings are converted by hand.
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const std::optional<Options> options = Parse(args);
    if (!options) {
        std::fputs(Usage, stderr);
        // 2 stands for a wrong call; the failures further down return 1.
        return 2;
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistaro"));

    TMainForm form;
    if (options->threads)
        form.DecodeThreads = *options->threads;
    if (options->manual) {
        // Set before the load, which should use these numbers instead of working out a layout.
        AutoMode = false;
        const QList<qint16> &v = *options->manual;
        CellX = v[0], CellY = v[1], CellW = v[2], CellH = v[3];
        ImgX = v[4], ImgY = v[5], ImgW = v[6], ImgH = v[7];
    }
    SizeDisplayTo(form, options->width);
    // The layout depends on the gallery's width, so a window that did not take the requested one
    // ends the run rather than report another layout.
    if (form.Display->width() != options->width) {
        std::fprintf(stderr, "vistaro-probe: the gallery is %d wide, not %d\n",
                     form.Display->width(), options->width);
        return 1;
    }

    QElapsedTimer clock;
    // The path is made absolute while the current directory is still the caller's. The clock
    // starts in the callback, leaving out what runs before the answer.
    AnswerOk(form, QDir::cleanPath(QDir::current().absoluteFilePath(options->dir)), options->ext,
             [&clock] { clock.start(); });
    try {
        form.LoadClick();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vistaro-probe: %s\n", e.what());
        return 1;
    }
    // Read straight after the load, so that writing the PNG files is not counted.
    const double elapsedMs = clock.nsecsElapsed() / 1e6;

    // Rendering comes before the report: if it fails, nothing is printed on standard output.
    if (!options->renderDir.isEmpty() && !Render(form, options->renderDir))
        return 1;

    const QByteArray json = QJsonDocument(Report(form, elapsedMs)).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, json.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}
