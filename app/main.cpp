#include "app/Main.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include "app/OpenPath.h"
#include "app/PictureMenu.h"
#include "platform/controls/Glyphs.h"
#include "platform/forms/ErrorBox.h"
#include "platform/forms/ModalForm.h"

namespace {

void DescribeOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Shows the bitmaps or icons of one folder as a gallery."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("path"),
        QStringLiteral("A folder to show, or a bitmap or icon to show among its folder's."),
        QStringLiteral("[PATH]"));
}

// The first path given, as its bytes: the parser gives the arguments as text, in which a name
// that is not UTF-8 names another file or none. The parser took every option before, and Qt
// took its own out of argv.
QByteArray FirstPath(int argc, char **argv)
{
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const QByteArray word(argv[i]);
        if (options && word == "--")
            options = false;
        else if (!options || !word.startsWith('-') || word == "-")
            return word;
    }
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    // The title comes first: the about box takes it as the product name.
    QCoreApplication::setApplicationName(QStringLiteral("Vistaro"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.00a"));
    // --help and --version answer before any window system is reached, also without a display.
    {
        const QCoreApplication console(argc, argv);
        QCommandLineParser parser;
        DescribeOptions(parser);
        parser.parse(QCoreApplication::arguments());
        if (parser.isSet(QStringLiteral("help")))
            parser.showHelp();
        if (parser.isSet(QStringLiteral("version")))
            parser.showVersion();
    }

    QApplication app(argc, argv);
    QApplication::setWindowIcon(PixelArtIcon(QStringLiteral(":/pictures/MAINICON.xpm")));
    // The desktop entry's name, by which a Wayland desktop ties the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("vistaro"));
    QCommandLineParser parser;
    DescribeOptions(parser);
    parser.process(app);

    TMainForm form;
    const PictureMenu menu(form);
    AcceptDroppedPaths(form);
    CentreOnScreenWhenFramed(form);
    form.show();
    // Once the window shows, so that the load names its files in the status panel.
    if (!parser.positionalArguments().isEmpty()) {
        QTimer::singleShot(0, &form, [&form, path = FirstPath(argc, argv)] {
            Guarded([&form, &path] { OpenPath(form, path); });
        });
    }
    app.exec();
    return 0;
}
