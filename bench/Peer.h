#pragma once

#include <vector>

#include <QJsonObject>
#include <QString>

// The same work in the real program and in other picture viewers, each a whole process on the
// X screen the benchmark runs on: the time from the process's start to the first frame of the
// screen equal to the one it settles on, grabbed about every 20 ms.
namespace Peer {

struct Folder {
    QString name, path;
};

// Runs every viewer that is installed on each folder, runs times in turns, prints a table and
// returns the figures. vistaro is the real program's path; frames, when not empty, is a folder
// for the settled frame of each viewer and folder.
QJsonObject Compare(const std::vector<Folder> &folders, const QString &vistaro, int runs,
                    const QString &frames);

} // namespace Peer
