#pragma once

#include <vector>

#include <QJsonObject>
#include <QString>

// The same work in the real program and in other picture viewers, each a whole process on the
// X screen the benchmark runs on, on all cores and pinned to two: the time from the process's
// start to the first frame whose thumbnail area equals the one it settles on, the frames
// grabbed as the X server reports each change. Beside them, an empty window's first frame.
namespace Peer {

struct Folder {
    QString name, path;
};

struct Programs {
    QString vistaro;     // the real program
    QString emptyWindow; // a window with one line of text
};

// Runs every viewer that is installed on each folder, runs times in turns, prints a table and
// returns the figures. frames, when not empty, is a folder for the settled thumbnail area of
// each viewer and folder.
QJsonObject Compare(const std::vector<Folder> &folders, const Programs &programs, int runs,
                    const QString &frames);

} // namespace Peer
