#pragma once

#include <QJsonObject>
#include <QSize>
#include <QString>

// What a user meets in one process of the program: the window, a load of a folder and its
// first screen, then Page Down from the top to the end. Each runs in a child process of its
// own, so that every load is a first load and no figure's memory counts in another's.
namespace Session {

struct Setting {
    QString folder;
    QString ext;         // ".bmp" or ".ico"
    QSize window;        // empty: the window's own size
    bool manual = false; // manual mode with a 128 x 128 box
};

QStringList Arguments(const Setting &setting);
// In the child: loads, scrolls, and prints one JSON object with header_load and first_screen
// (ms), scroll (ms per screen), incomplete (scroll paints with a control not yet drawn),
// peak_rss and pixel_bytes (bytes) and the gallery's size. Returns the exit code.
int Run(const QStringList &arguments);

// In a child started at launchedNs (CLOCK_MONOTONIC): builds the window as the program does and
// prints, in ms, when main began, when QApplication and the window were made, and when the
// gallery was first painted, all from the launch.
int Startup(qint64 launchedNs, int argc, char *argv[]);
qint64 NowNs();

} // namespace Session
