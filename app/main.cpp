#include "app/Main.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include <QApplication>
#include <QCommandLineParser>

#include "about/WzAboutD.h"
#include "app/FolderReload.h"
#include "app/OpenPath.h"
#include "app/PictureDrag.h"
#include "app/PictureMenu.h"
#include "platform/controls/Glyphs.h"
#include "platform/forms/ErrorBox.h"
#include "platform/forms/ModalForm.h"

namespace {

// The name that the program's texts give it, whatever path it was started by.
char ProgramName[] = "vistaro";

void DescribeOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Shows the bitmaps or icons of one folder as a gallery."));
    // "-foo" is one unknown option, named as typed, not the three letters f, o and o.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("path"),
        QStringLiteral("A folder to show, or a bitmap or icon to show among its folder's."),
        QStringLiteral("[PATH]"));
}

void PrintVersion()
{
    std::printf("%s %s\nCopyright (C) 2026 %s\n"
                "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                "This is free software: you are free to change and redistribute it.\n"
                "There is NO WARRANTY, to the extent permitted by law.\n",
                qPrintable(QCoreApplication::applicationName()),
                qPrintable(QCoreApplication::applicationVersion()), MakerName);
}

// The first unknown option as it was typed, without a value given to it; empty if none.
QString UnknownOptionAsTyped(const QCommandLineParser &parser, const QStringList &arguments)
{
    const QStringList unknown = parser.unknownOptionNames();
    for (const QString &argument : arguments.mid(1)) {
        if (argument == QLatin1String("--"))
            break;
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() < 2)
            continue;
        const QString typed = argument.section(QLatin1Char('='), 0, 0);
        QString name = typed;
        while (name.startsWith(QLatin1Char('-')))
            name.remove(0, 1);
        if (unknown.contains(name))
            return typed;
    }
    return unknown.isEmpty() ? QString() : QStringLiteral("--") + unknown.first();
}

void PrintUsageError(const QString &problem)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", ProgramName,
                 qPrintable(problem), ProgramName);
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
    // The command line is read before any window system is reached, so that --help, --version
    // and a mistyped option answer also without a display.
    QStringList paths;
    {
        std::vector<char *> named(argv, argv + argc);
        named[0] = ProgramName;
        int count = argc;
        const QCoreApplication console(count, named.data());
        QCommandLineParser parser;
        DescribeOptions(parser);
        const QStringList arguments = QCoreApplication::arguments();
        if (!parser.parse(arguments)) {
            const QString unknown = UnknownOptionAsTyped(parser, arguments);
            PrintUsageError(unknown.isEmpty()
                                ? parser.errorText()
                                : QStringLiteral("unknown option '") + unknown + QLatin1Char('\''));
            return 1;
        }
        if (parser.isSet(QStringLiteral("help")))
            parser.showHelp();
        if (parser.isSet(QStringLiteral("version"))) {
            PrintVersion();
            return 0;
        }
        paths = parser.positionalArguments();
    }
    // The folder is listed while the window starts.
    std::optional<BackgroundListing> listing;
    if (!paths.isEmpty())
        listing.emplace(FirstPath(argc, argv));

    // Fontconfig reads its configuration and font caches when the first font is wanted, 5 ms
    // of a start: read on a thread of their own while the window system is reached, they are
    // in when the window's fonts are.
    std::jthread fonts([] { FcInit(); });
    QApplication app(argc, argv);
    fonts.join();
    QApplication::setWindowIcon(PixelArtIcon(QStringLiteral(":/pictures/MAINICON.xpm")));
    // The desktop entry's name, by which a Wayland desktop ties the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("vistaro"));

    TMainForm form;
    const PictureMenu menu(form);
    LetPicturesBeDragged(form);
    LetFolderBeReloaded(form);
    AcceptDroppedPaths(form);
    CentreOnScreenWhenFramed(form);
    form.show();
    // Once the window shows, so that the load names its files in the status panel and its
    // first screen shows before the rest of the folder is read.
    if (listing) {
        form.PrepareFirstScreen();
        OpenWhenShown(form, listing->Future());
    }
    app.exec();
    return 0;
}
